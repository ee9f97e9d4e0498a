// Entry point of the Quorlith viewer; everything else lives in the viewer library.
#include "Report.h"

#include <GL/freeglut.h>

int main(int argc, char** argv) {
    reopenClosedStandardDescriptors();
    ViewerOptions options;
    if (!readOptions(argc, argv, options)) {
        return usageExitCode;
    }
    if (options.help || options.version) {
        printHelpOrVersion(options);
        return 0;
    }
    Display* checkedDisplay = openCheckedDisplay(options);
    if (checkedDisplay == nullptr) {
        return 1;
    }
    applyOptions(options);
    int glutArgumentCount = static_cast<int>(options.glutArguments.size()) - 1;
    char** glutArguments = options.glutArguments.data();

    // The report and the tour print only what they are for.
    if (options.tourDirectory != nullptr || options.report) {
        setUpWindow(glutArgumentCount, glutArguments);
        closeCheckedDisplay(checkedDisplay);
        return options.tourDirectory != nullptr ? runTour(options.tourDirectory) : runReport();
    }
    printTitleAndUsage();
    setUpWindow(glutArgumentCount, glutArguments);
    // GLUT's own connection now keeps the server from resetting.
    closeCheckedDisplay(checkedDisplay);
    printOpenGlStrings();
    glutMainLoop();
    return 0;
}
