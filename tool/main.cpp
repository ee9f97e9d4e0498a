// Entry point of quorlith: the viewer, or one of the tool's commands; everything else lives in
// the tool's and the viewer's libraries.
#include "Console.h"
#include "Display.h"
#include "Explain.h"
#include "Options.h"
#include "Probe.h"
#include "Report.h"
#include "ToolContext.h"
#include "Tour.h"
#include "Viewer.h"

#include <GL/freeglut.h>

#include <optional>

int main(int argc, char** argv) {
    reopenClosedStandardDescriptors();
    ToolOptions options;
    if (!readOptions(argc, argv, options)) {
        return usageExitCode;
    }
    if (options.help || options.version) {
        printHelpOrVersion(options);
        return printedOutputExitCode();
    }
    // Reading a string needs no GL at all.
    if (options.explainString != nullptr) {
        return runExplain(options.explainString);
    }
    int glutArgumentCount = static_cast<int>(options.glutArguments.size()) - 1;
    char** glutArguments = options.glutArguments.data();

    // The report and the probe build layouts and read them back: GLUT's window where an X
    // display answers, else an EGL context with no window at all. They print only what they
    // are for.
    if (options.buildsWithoutFrames()) {
        Display* answeringDisplay = openAnsweringDisplay(options);
        applyOptions(options);
        const std::optional<ToolContext> context =
            openToolContext(glutArgumentCount, glutArguments, options.geometry, options.profile,
                            answeringDisplay != nullptr);
        if (answeringDisplay != nullptr) {
            closeCheckedDisplay(answeringDisplay);
        }
        if (!context) {
            return 1;
        }
        return options.probeDirectory != nullptr
                   ? runProbe(options.probeDirectory, context->windowSystem)
                   : runReport(context->windowSystem, options.mode);
    }

    Display* checkedDisplay = openCheckedDisplay(options);
    if (checkedDisplay == nullptr) {
        return 1;
    }
    applyOptions(options);
    // The tour prints only what it is for.
    if (options.tourDirectory != nullptr) {
        setUpWindow(glutArgumentCount, glutArguments, options.geometry);
        closeCheckedDisplay(checkedDisplay);
        return runTour(options.tourDirectory, options.mode);
    }
    printTitleAndUsage();
    setUpWindow(glutArgumentCount, glutArguments, options.geometry);
    // GLUT's own connection now keeps the server from resetting.
    closeCheckedDisplay(checkedDisplay);
    printOpenGlStrings();
    glutMainLoop();
    return 0;
}
