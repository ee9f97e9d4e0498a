// Entry point of the Quorlith viewer; everything else lives in the viewer library.
#include "Report.h"

#include <GL/freeglut.h>

int main(int argc, char** argv) {
    if (const std::optional<int> exitCode = answerBeforeGlut(argc, argv)) {
        return *exitCode;
    }
    glutInit(&argc, argv);
    ViewerOptions options;
    if (!readOptions(argc, argv, options)) {
        return usageExitCode;
    }
    applyOptions(options);

    // The report and the tour print only what they are for.
    if (options.tourDirectory != nullptr || options.report) {
        setUpWindow();
        return options.tourDirectory != nullptr ? runTour(options.tourDirectory) : runReport();
    }
    printTitleAndUsage();
    setUpWindow();
    printOpenGlStrings();
    glutMainLoop();
    return 0;
}
