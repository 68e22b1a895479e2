// Full-screen pass: positions go through the usual projection, texture coordinates (0..1, running
// upwards) are passed on as they are.
#version 120

void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
