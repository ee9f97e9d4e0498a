// Entry point of the Quorlith viewer; everything else lives in the viewer library.
#include "Explain.h"
#include "Probe.h"
#include "Report.h"
#include "ToolContext.h"

#include <GL/freeglut.h>

int main(int argc, char** argv) {
    reopenClosedStandardDescriptors();
    if (const std::optional<int> exitCode = answerBeforeGlut(argc, argv)) {
        return *exitCode;
    }
    // Only the report and the probe run without X; everything else found a display above.
    const bool hasDisplay = displayAnswers(argc, argv);
    ViewerOptions options;
    if (argc > 1) {
        // GLUT takes its own options out of the arguments before the viewer reads the rest;
        // without arguments GLUT starts in setUpWindow, after the start-up text.
        if (hasDisplay) {
            glutInit(&argc, argv);
        }
        if (!readOptions(argc, argv, options)) {
            return usageExitCode;
        }
        applyOptions(options);
    }

    // The report, the probe and the tour print only what they are for.
    if (options.explainString != nullptr) {
        return runExplain(options.explainString);
    }
    if (options.tourDirectory != nullptr) {
        setUpWindow(argc, argv);
        return runTour(options.tourDirectory);
    }
    if (options.report || options.probeDirectory != nullptr) {
        const std::optional<ToolContext> context =
            openToolContext(argc, argv, options.profile, hasDisplay);
        if (!context) {
            return 1;
        }
        return options.probeDirectory != nullptr
                   ? runProbe(options.probeDirectory, context->windowSystem)
                   : runReport(context->windowSystem, options.mode);
    }
    printTitleAndUsage();
    setUpWindow(argc, argv);
    printOpenGlStrings();
    glutMainLoop();
    return 0;
}
