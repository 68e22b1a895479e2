#include "engine/core/Application.h"

int main() {
    Application application;
    application.window.setVerticalSyncEnabled(true);
    application.title = "Zeph - Title tbd";
    application.run();
    return 0;
}
