// Mouse input without a GL context: sequences of button and motion events fed straight to
// onMouseButton and onMouseMotion, and the camera and mouse state they must leave behind.
#include "ViewerState.h"

#include "Viewer.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Buttons that GLUT reports besides the three it names (freeglut's wheel steps).
constexpr int wheelUpButton = 3;
// The wheel buttons belong to none of the three counts. The cases use their events to replace the
// last mouse position in the middle of a drag without starting or ending it.
constexpr int wheelDownButton = 4;

// The helpers below fill this by position, so the field order has to match theirs.
struct MouseEvent {
    enum Kind { Press, Release, Move } kind;
    int button;
    int x;
    int y;
};

MouseEvent press(int button, int x, int y) {
    return {MouseEvent::Press, button, x, y};
}
MouseEvent release(int button, int x, int y) {
    return {MouseEvent::Release, button, x, y};
}
MouseEvent move(int x, int y) {
    // Motion events carry no button. The 0 is a filler that happens to equal GLUT_LEFT_BUTTON, and
    // the replay passes only x and y on. Which drag a motion belongs to follows from the counts
    // that earlier button events left.
    return {MouseEvent::Move, 0, x, y};
}

// The table rows fill this by position, so reordering or inserting a field shifts the meaning of
// every row, often without a compile error.
struct MouseState {
    // Driven by vertical travel, as rotationY is by horizontal travel. Window y grows downwards,
    // so a drag from y 100 to 90 is 10 pixels up and gives +9 degrees.
    float rotationX;
    float rotationY;
    float translationX;
    float translationY;
    // Starts at -50. In ZoomDragRightMovesAway the motions reach x 110 and then 130 after a press
    // at 100: the sums are 210 and 230, and 20 pixels at 0.2 take it to -54.
    float translationZ;
    // A rotation moves this along with every motion. Pan and zoom leave it at the latest button
    // event, and motion with nothing held leaves it unchanged.
    int lastX;
    int lastY;
    // Signed, because a release without a press is expected to give -1, and a later press then
    // brings the count back to 0.
    int leftCount;
    int middleCount;
    int rightCount;
};

struct MouseCase {
    const char* name;
    std::vector<MouseEvent> events;
    MouseState expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by name in its
// messages. Without it the parameter would appear as a dump of raw bytes.
std::ostream& operator<<(std::ostream& out, const MouseCase& c) {
    return out << c.name;
}

constexpr int L = GLUT_LEFT_BUTTON;
constexpr int M = GLUT_MIDDLE_BUTTON;
constexpr int R = GLUT_RIGHT_BUTTON;

// Expected states, worked out by hand: 0.9 degrees of rotation, 0.125 units of pan and 0.2
// units of zoom per pixel; translation starts at (0, 0, -50).
const MouseCase mouseCases[] = {
    // Rotation (left button).
    {"DragUpIncreasesRotationX",
     {press(L, 100, 100), move(100, 90)},
     {9.0f, 0.0f, 0.0f, 0.0f, -50.0f, 100, 90, 1, 0, 0}},
    {"DragLeftIncreasesRotationY",
     {press(L, 100, 100), move(80, 100)},
     {0.0f, 18.0f, 0.0f, 0.0f, -50.0f, 80, 100, 1, 0, 0}},
    {"DragDownRightDecreasesBoth",
     {press(L, 100, 100), move(110, 105)},
     {-4.5f, -9.0f, 0.0f, 0.0f, -50.0f, 110, 105, 1, 0, 0}},
    {"RotationStepsFromTheLastMotion",
     {press(L, 100, 100), move(100, 90), move(100, 80)},
     {18.0f, 0.0f, 0.0f, 0.0f, -50.0f, 100, 80, 1, 0, 0}},
    {"RotationIsNotWrapped",
     {press(L, 0, 0), move(0, -500), move(1000, -500)},
     {450.0f, -900.0f, 0.0f, 0.0f, -50.0f, 1000, -500, 1, 0, 0}},
    // Priority of the branches.
    {"LeftBeatsMiddleAndRight",
     {press(M, 100, 100), press(R, 100, 100), press(L, 100, 100), move(110, 90), move(120, 80)},
     {18.0f, -18.0f, 0.0f, 0.0f, -50.0f, 120, 80, 1, 1, 1}},
    {"MiddleBeatsRight",
     {press(R, 100, 100), press(M, 100, 100), move(110, 100), move(120, 108)},
     {0.0f, 0.0f, -1.25f, 1.0f, -50.0f, 100, 100, 0, 1, 1}},
    {"MotionWithoutButtonDoesNothing",
     {move(50, 50), move(90, 10)},
     {0.0f, 0.0f, 0.0f, 0.0f, -50.0f, 0, 0, 0, 0, 0}},
    // Pan (middle button); lastMouse keeps the press position.
    {"PanFirstMotionMovesNothing",
     {press(M, 100, 100), move(130, 140)},
     {0.0f, 0.0f, 0.0f, 0.0f, -50.0f, 100, 100, 0, 1, 0}},
    {"PanDragRightDownMovesLeftUp",
     {press(M, 100, 100), move(110, 110), move(118, 126)},
     {0.0f, 0.0f, -1.0f, 2.0f, -50.0f, 100, 100, 0, 1, 0}},
    {"PanDragLeftUpMovesRightDown",
     {press(M, 100, 100), move(110, 110), move(94, 102)},
     {0.0f, 0.0f, 2.0f, -1.0f, -50.0f, 100, 100, 0, 1, 0}},
    {"PanZeroSumReadsAsNoAnchor",
     {press(M, 10, 20), move(-10, -20), move(-2, -20), move(0, -12)},
     {0.0f, 0.0f, -0.25f, 0.0f, -50.0f, 10, 20, 0, 1, 0}},
    {"MiddlePressClearsPanAnchors",
     {press(M, 100, 100), move(110, 100), release(M, 100, 100), press(M, 100, 100), move(140, 100)},
     {0.0f, 0.0f, 0.0f, 0.0f, -50.0f, 100, 100, 0, 1, 0}},
    // Zoom (right button): horizontal travel only.
    {"ZoomFirstMotionMovesNothing",
     {press(R, 100, 100), move(150, 100)},
     {0.0f, 0.0f, 0.0f, 0.0f, -50.0f, 100, 100, 0, 0, 1}},
    {"ZoomDragRightMovesAway",
     {press(R, 100, 100), move(110, 100), move(130, 150)},
     {0.0f, 0.0f, 0.0f, 0.0f, -54.0f, 100, 100, 0, 0, 1}},
    {"ZoomDragLeftBringsNearer",
     {press(R, 100, 100), move(110, 100), move(100, 300)},
     {0.0f, 0.0f, 0.0f, 0.0f, -48.0f, 100, 100, 0, 0, 1}},
    {"ZoomIgnoresVerticalTravel",
     {press(R, 100, 100), move(110, 100), move(110, 400)},
     {0.0f, 0.0f, 0.0f, 0.0f, -50.0f, 100, 100, 0, 0, 1}},
    {"ZoomZeroSumReadsAsNoAnchor",
     {press(R, 10, 10), move(-10, 10), move(0, 10), move(5, 10)},
     {0.0f, 0.0f, 0.0f, 0.0f, -51.0f, 10, 10, 0, 0, 1}},
    {"RightPressClearsZoomAnchor",
     {press(R, 100, 100), move(110, 100), release(R, 100, 100), press(R, 100, 100), move(140, 100)},
     {0.0f, 0.0f, 0.0f, 0.0f, -50.0f, 100, 100, 0, 0, 1}},
    // Any button event replaces lastMouse, which the next pan or zoom step then adds once.
    {"WheelDuringPanReplacesLastMouse",
     {press(M, 100, 100), move(110, 100), press(wheelUpButton, 150, 120), move(110, 100)},
     {0.0f, 0.0f, -6.25f, 2.5f, -50.0f, 150, 120, 0, 1, 0}},
    {"WheelDuringZoomReplacesLastMouse",
     {press(R, 100, 100), move(110, 100), release(wheelDownButton, 90, 50), move(110, 100)},
     {0.0f, 0.0f, 0.0f, 0.0f, -48.0f, 90, 50, 0, 0, 1}},
    {"OtherButtonsOnlyReplaceLastMouse",
     {press(wheelUpButton, 30, 40), release(wheelDownButton, 50, 60), move(70, 80)},
     {0.0f, 0.0f, 0.0f, 0.0f, -50.0f, 50, 60, 0, 0, 0}},
    // Counts: presses minus releases; non-zero counts as held.
    {"PressesAndReleasesAreCounted",
     {press(L, 1, 2), press(L, 3, 4), press(M, 5, 6), release(M, 7, 8), press(R, 9, 10),
      press(R, 11, 12), release(R, 13, 14)},
     {0.0f, 0.0f, 0.0f, 0.0f, -50.0f, 13, 14, 2, 0, 1}},
    {"LeftReleaseWithoutPressRotates",
     {release(L, 100, 100), move(100, 90)},
     {9.0f, 0.0f, 0.0f, 0.0f, -50.0f, 100, 90, -1, 0, 0}},
    {"MiddleReleaseWithoutPressPans",
     {release(M, 100, 100), move(110, 100), move(120, 100)},
     {0.0f, 0.0f, -1.25f, 0.0f, -50.0f, 100, 100, 0, -1, 0}},
    {"RightReleaseWithoutPressZooms",
     {release(R, 100, 100), move(110, 100), move(120, 100)},
     {0.0f, 0.0f, 0.0f, 0.0f, -52.0f, 100, 100, 0, 0, -1}},
    {"PressAfterStrayReleaseStopsHolding",
     {release(L, 100, 100), press(L, 100, 100), move(100, 90)},
     {0.0f, 0.0f, 0.0f, 0.0f, -50.0f, 100, 100, 0, 0, 0}},
};

class MouseInput : public testing::TestWithParam<MouseCase> {
  protected:
    // The viewer keeps its input state in globals that outlive a test. Without this reset, a case
    // that ends with a button held would turn the next case's motions into drags and spoil its
    // counts.
    void SetUp() override { viewertest::restoreInitialInputState(); }
};

// Replays the whole sequence and checks only the end state. In PanDragRightDownMovesLeftUp the
// press stores (100, 100), and the motion to (110, 110) only records the sums 210 and 210. The
// motion to (118, 126) gives 218 and 226, so the differences 8 and 16 at 0.125 move x by -1 and y
// by +2.
TEST_P(MouseInput, LeavesExpectedState) {
    const MouseCase& c = GetParam();
    for (const MouseEvent& event : c.events) {
        switch (event.kind) {
        case MouseEvent::Press:
            onMouseButton(event.button, GLUT_DOWN, event.x, event.y);
            break;
        case MouseEvent::Release:
            onMouseButton(event.button, GLUT_UP, event.x, event.y);
            break;
        case MouseEvent::Move:
            onMouseMotion(event.x, event.y);
            break;
        }
    }
    const MouseState& e = c.expected;
    // Rotation reaches hundreds of degrees in float steps of 0.9; translations are sums of a
    // few double-precision steps stored as float.
    EXPECT_NEAR(sceneRotationX, e.rotationX, 1e-3);
    EXPECT_NEAR(sceneRotationY, e.rotationY, 1e-3);
    EXPECT_NEAR(sceneTranslation.x, e.translationX, 1e-5);
    EXPECT_NEAR(sceneTranslation.y, e.translationY, 1e-5);
    // Between 32 and 64 neighbouring floats lie about 3.8e-6 apart, so near -50 this tolerance
    // allows only a couple of rounding steps.
    EXPECT_NEAR(sceneTranslation.z, e.translationZ, 1e-5);
    // Positions and counts are integers and must match exactly.
    EXPECT_EQ(lastMouseX, e.lastX);
    EXPECT_EQ(lastMouseY, e.lastY);
    EXPECT_EQ(leftButtonCount, e.leftCount);
    EXPECT_EQ(middleButtonCount, e.middleCount);
    EXPECT_EQ(rightButtonCount, e.rightCount);
}

INSTANTIATE_TEST_SUITE_P(Sequences, MouseInput, testing::ValuesIn(mouseCases),
                         [](const testing::TestParamInfo<MouseCase>& info) {
                             // The name becomes part of the test's name, so each case needs a
                             // unique one made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// The anchors hold the previous sums of a drag; a press sets them to "none yet".
TEST(MouseAnchors, HoldThePreviousSumsOfTheDrag) {
    // A plain TEST has no fixture to do this reset.
    viewertest::restoreInitialInputState();
    onMouseButton(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 100, 50);
    onMouseMotion(120, 70);
    // An anchor is the motion's position plus the last mouse position: 120 + 100 = 220 here, and
    // 70 + 50 = 120 for y.
    EXPECT_FLOAT_EQ(panAnchorX, 220.0f);
    EXPECT_FLOAT_EQ(panAnchorY, 120.0f);
    EXPECT_FLOAT_EQ(zoomAnchor, 0.0f);

    // The release has to come before the zoom part: a held middle button beats the right one, so
    // the next motion would pan instead.
    onMouseButton(GLUT_MIDDLE_BUTTON, GLUT_UP, 100, 50);
    EXPECT_FLOAT_EQ(panAnchorX, 220.0f) << "a release keeps the anchors";
    onMouseButton(GLUT_RIGHT_BUTTON, GLUT_DOWN, 30, 40);
    onMouseMotion(50, 90);
    // Only x counts for zoom: 50 + 30 = 80.
    EXPECT_FLOAT_EQ(zoomAnchor, 80.0f);
    EXPECT_FLOAT_EQ(panAnchorX, 220.0f) << "a zoom drag leaves the pan anchors";

    // The right button is still held here, so this press shows that each button clears only its
    // own anchors.
    onMouseButton(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 1, 1);
    EXPECT_FLOAT_EQ(panAnchorX, 0.0f);
    EXPECT_FLOAT_EQ(panAnchorY, 0.0f);
    EXPECT_FLOAT_EQ(zoomAnchor, 80.0f) << "a middle press leaves the zoom anchor";
}

} // namespace
