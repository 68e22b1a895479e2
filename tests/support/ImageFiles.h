#pragma once

#include <string>

// A PNG file of a black grey-scale picture `side` pixels square that really decodes: its
// pixel rows are compressed with repeated back-references, so that a picture needing
// hundreds of megabytes when decoded fits in a file of a few megabytes.
std::string blankPng(unsigned side);

// The first bytes of an image file of `format` ("jpeg", "png", "bmp", "gif", "psd", "pic",
// "pnm", "hdr" or "tga") declaring a picture `width` by `height`: a header and nothing more.
std::string imageHeaderBytes(const std::string& format, unsigned width, unsigned height);
