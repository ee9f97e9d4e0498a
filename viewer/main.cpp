// Entry point of the Quorlith viewer; everything else lives in the viewer library.
#include "Viewer.h"

#include <GL/freeglut.h>

int main(int argc, char** argv) {
    reopenClosedStandardDescriptors();
    printTitleAndUsage();
    setUpWindow(argc, argv);
    printOpenGlStrings();
    glutMainLoop();
    return 0;
}
