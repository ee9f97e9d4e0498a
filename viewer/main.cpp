// Entry point of the Quorlith viewer; everything else lives in the viewer library.
#include "Report.h"

#include <GL/freeglut.h>

int main(int argc, char** argv) {
    reopenClosedStandardDescriptors();
    if (const std::optional<int> exitCode = answerBeforeGlut(argc, argv)) {
        return *exitCode;
    }
    ViewerOptions options;
    if (argc > 1) {
        // GLUT takes its own options out of the arguments before the viewer reads the rest;
        // without arguments GLUT starts in setUpWindow, after the start-up text.
        glutInit(&argc, argv);
        if (!readOptions(argc, argv, options)) {
            return usageExitCode;
        }
        applyOptions(options);
    }

    // The report and the tour print only what they are for.
    if (options.tourDirectory != nullptr || options.report) {
        setUpWindow(argc, argv);
        return options.tourDirectory != nullptr ? runTour(options.tourDirectory) : runReport();
    }
    printTitleAndUsage();
    setUpWindow(argc, argv);
    printOpenGlStrings();
    glutMainLoop();
    return 0;
}
