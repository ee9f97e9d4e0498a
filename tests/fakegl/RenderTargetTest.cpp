// Render targets of today's renderers on the fake GL: what a build makes of a layout without
// color (no draw or read buffer), of per-attachment formats (each entry its own format and
// fallback, every attachment a draw buffer), of integer color with samples (the integer limit),
// of sRGB color (GL_FRAMEBUFFER_SRGB around rendering and resolves), of a compared depth texture
// and of explicit depth formats; and that layouts of today's keys make none of these calls.
#include "FakeGlTest.h"

namespace fakegltest {
namespace {

using quorlith::Message;

// Both extensions are switched on together because multisample renderbuffers can only be resolved
// through a framebuffer blit. Call it before initialize(); the tests that call fakegl::reset() and
// want samples call it again after the reset.
void enableMultisampling() {
    fakegl::Extensions extensions;
    extensions.framebufferMultisample = true;
    extensions.framebufferBlit = true;
    fakegl::setExtensions(extensions);
}

// The (internal format, format, type) of every glTexImage2D call, in order.
std::vector<std::vector<GLenum>> textureImages() {
    // Arguments 2, 6 and 7 of glTexImage2D are the internal format, the pixel format and the pixel
    // type. Rows follow the log, so a rejected attempt gets a row as well as the one that
    // succeeded, and with one color texture the depth texture is row 1.
    std::vector<std::vector<GLenum>> images;
    for (const fakegl::Call& call : fakegl::callsNamed("glTexImage2D")) {
        images.push_back({static_cast<GLenum>(call.args[2]), static_cast<GLenum>(call.args[6]),
                          static_cast<GLenum>(call.args[7])});
    }
    return images;
}

// ---------------------------------------------------------------------------------------------
// Without color

class WithoutColor : public FakeGlTest, public testing::WithParamInterface<const char*> {};

// The build must print nothing, then the draw and read buffers are looked up per framebuffer.
// Without a color attachment, a framebuffer that still names one as its draw or read buffer is
// incomplete under the EXT rules, which is why the order against the status check is tested too.
TEST_P(WithoutColor, SelectsNoDrawOrReadBufferOfItsOwnFramebuffers) {
    enableMultisampling();
    FramebufferObject fbo(GetParam());
    EXPECT_EQ(printedBy([&] { fbo.initialize(16, 8); }), "");
    // The GL constants are plain integer macros; GLenum{...} gives both sides of the comparison
    // the same unsigned type.
    EXPECT_EQ(fakegl::drawBufferOf(fbo.framebufferId), GLenum{GL_NONE});
    EXPECT_EQ(fakegl::readBufferOf(fbo.framebufferId), GLenum{GL_NONE});
    // Holds for the two "samples=4" layouts, which have a second framebuffer to render into; each
    // framebuffer object carries its own draw and read buffer, so setting one does not cover the
    // other.
    if (fbo.isMultisampled()) {
        EXPECT_EQ(fakegl::drawBufferOf(fbo.multisampleFramebufferId), GLenum{GL_NONE});
        EXPECT_EQ(fakegl::readBufferOf(fbo.multisampleFramebufferId), GLenum{GL_NONE});
    }
    // Set while the object's framebuffer was bound, before its status was checked.
    EXPECT_LT(fakegl::positionOf("glDrawBuffer", 0),
              fakegl::positionOf("glCheckFramebufferStatusEXT", 0));
    // Framebuffer 0 must keep GL_BACK. Had glDrawBuffer or glReadBuffer been called with the
    // default framebuffer bound, the window itself would have lost its buffers.
    EXPECT_EQ(fakegl::drawBufferOf(0), GLenum{GL_BACK});
    EXPECT_EQ(fakegl::readBufferOf(0), GLenum{GL_BACK});
}

// A trailing "t" asks for a texture, its absence for a renderbuffer. The values cover depth in
// both forms, with and without stencil, and with samples.
INSTANTIATE_TEST_SUITE_P(Layouts, WithoutColor,
                         testing::Values("depth=24t", "depth=24", "depth=24 stencil",
                                         "depth=24t stencil=t", "depth=32t", "depth=24t samples=4",
                                         "depth=24 stencil samples=4"));

// The counterpart of WithoutColor: layouts written with the older keys leave GL's default draw and
// read buffer alone, even with four color attachments, and never ask about GL_FRAMEBUFFER_SRGB.
TEST_F(FakeGlTest, ALayoutWithColorSelectsNoBufferAtBuild) {
    for (const char* mode : {"rgba=4x8t depth=24t stencil=t", "rgb=16 depth=16 samples=4"}) {
        // Each layout starts from an empty log, so the zero counts below cover its whole build;
        // the extensions are then set again.
        fakegl::reset();
        enableMultisampling();
        FramebufferObject fbo(mode);
        printedBy([&] { fbo.initialize(16, 8); });
        EXPECT_EQ(fakegl::countOf("glDrawBuffer"), 0u) << mode;
        EXPECT_EQ(fakegl::countOf("glReadBuffer"), 0u) << mode;
        EXPECT_EQ(fakegl::countOf("glDrawBuffers"), 0u) << mode;
        EXPECT_EQ(fakegl::countOf("glIsEnabled"), 0u) << mode;
    }
}

// ---------------------------------------------------------------------------------------------
// Per-attachment formats

TEST_F(FakeGlTest, EachListedAttachmentGetsItsOwnFormatAndIsADrawBuffer) {
    // Four color entries and a depth texture give five images. The first four rows of the expected
    // table follow the order of the list and are used again below to check the format recorded for
    // each attachment.
    FramebufferObject fbo("colors=rgba8t,rgba16ft,r32ft,rg16ft depth=24t target=2d");
    EXPECT_EQ(printedBy([&] { fbo.initialize(16, 8); }), "");
    const std::vector<std::vector<GLenum>> expected = {
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {GL_R32F, GL_RED, GL_FLOAT},
        {GL_RG16F, GL_RG, GL_HALF_FLOAT},
        {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE}};
    EXPECT_EQ(textureImages(), expected);
    EXPECT_EQ(fakegl::drawBufferOf(fbo.framebufferId), GLenum{GL_COLOR_ATTACHMENT0});
    // Slot 0 was checked through drawBufferOf; the others follow the consecutive attachment
    // constants, so slot 3 must hold GL_COLOR_ATTACHMENT0 + 3.
    for (int slot = 1; slot < 4; ++slot) {
        EXPECT_EQ(fakegl::drawBufferSlotOf(fbo.framebufferId, slot),
                  GLenum{GL_COLOR_ATTACHMENT0} + static_cast<GLenum>(slot));
    }
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(fbo.colorAttachmentFormats[index].internalFormat, expected[index][0]);
    }
    EXPECT_TRUE(fbo.needsPassThroughProgram);
}

// The flag in each Attachment tells a texture (true) from a renderbuffer (false). "rgba8t" becomes
// the texture on point 0 and "r32ui" the renderbuffer on point 1, so exactly one renderbuffer
// storage call is expected, with GL_R32UI.
TEST_F(FakeGlTest, ListedEntriesMayMixTexturesAndRenderbuffers) {
    FramebufferObject fbo("colors=rgba8t,r32ui");
    printedBy([&] { fbo.initialize(16, 8); });
    EXPECT_EQ(
        attachmentsMade(),
        (std::vector<Attachment>{{true, GL_COLOR_ATTACHMENT0_EXT, fbo.colorAttachmentIds[0]},
                                 {false, GL_COLOR_ATTACHMENT1_EXT, fbo.colorAttachmentIds[1]}}));
    EXPECT_EQ(argumentColumn("glRenderbufferStorageEXT", 1), std::vector<GLenum>{GL_R32UI});
    // Integer textures are made and bound unfiltered; only attachment 0 is a texture here.
    fakegl::clearLog();
    // Attachment 1 has no texture to sample. Its id names a renderbuffer, a separate name space in
    // GL, so binding it as a texture could pick up an unrelated one; texture 0 is bound instead.
    fbo.bindColorTexture(1);
    EXPECT_EQ(argumentColumn("glBindTexture", 1), std::vector<GLenum>{0});
}

// Integer textures cannot be filtered linearly: GL treats one with a linear filter as incomplete.
// The log is cleared after the build, so the filters checked are those set by the bind itself.
TEST_F(FakeGlTest, IntegerTexturesAreMadeAndBoundWithNearestFilters) {
    FramebufferObject fbo("colors=rgba8t,r32uit");
    printedBy([&] { fbo.initialize(16, 8); });
    fakegl::clearLog();
    fbo.bindColorTexture(1);
    const std::vector<fakegl::Call> parameters = fakegl::callsNamed("glTexParameteri");
    ASSERT_GE(parameters.size(), 2u);
    // The last word on each filter is GL_NEAREST.
    GLenum minFilter = 0;
    // Both start at 0, which is not GL_NEAREST, so a filter that the bind never sets fails the
    // test. Later calls overwrite earlier ones, as they would in GL.
    GLenum magFilter = 0;
    for (const fakegl::Call& call : parameters) {
        if (call.args[1] == GL_TEXTURE_MIN_FILTER) {
            minFilter = static_cast<GLenum>(call.args[2]);
        } else if (call.args[1] == GL_TEXTURE_MAG_FILTER) {
            magFilter = static_cast<GLenum>(call.args[2]);
        }
    }
    EXPECT_EQ(minFilter, GLenum{GL_NEAREST});
    EXPECT_EQ(magFilter, GLenum{GL_NEAREST});
    fakegl::clearLog();
    fbo.bindColorTexture(0);
    for (const fakegl::Call& call : fakegl::callsNamed("glTexParameteri")) {
        EXPECT_NE(call.args[2], GL_NEAREST) << "attachment 0 keeps the linear filters";
    }
}

// Three entries make four attempts: GL_RGBA16F is refused and entry 1 moves on to
// GL_FLOAT_RGBA16_NV, while entries 0 and 2 succeed at once. GL_R8UI is in the refused list but no
// entry of this first layout asks for it.
TEST_F(FakeGlTest, EachFloatEntryWalksItsOwnFallbackListAndOthersTryOnce) {
    fakegl::script().rejectedFormats = {GL_RGBA16F, GL_R8UI};
    FramebufferObject fbo("colors=rgba8t,rgba16ft,r32ft");
    EXPECT_EQ(printedBy([&] { fbo.initialize(16, 8); }), "");
    const std::vector<GLenum> tried = argumentColumn("glTexImage2D", 2);
    EXPECT_EQ(tried, (std::vector<GLenum>{GL_RGBA8, GL_RGBA16F, GL_FLOAT_RGBA16_NV, GL_R32F}));
    EXPECT_EQ(fbo.colorAttachmentFormats[1].internalFormat, GLenum{GL_FLOAT_RGBA16_NV});
    // colorInternalFormat follows attachment 0, so the fallback taken by entry 1 must not show up
    // in it.
    EXPECT_EQ(fbo.colorInternalFormat, GLenum{GL_RGBA8});

    // An integer entry has no other format: one attempt, and the stage's one status line.
    fakegl::reset();
    fakegl::script().rejectedFormats = {GL_R8UI};
    FramebufferObject integer("colors=r8uit,rgba8t");
    EXPECT_EQ(printedBy([&] { integer.initialize(16, 8); }),
              "FramebufferObject ERROR: GL_FRAMEBUFFER_UNSUPPORTED_EXT\n");
    // The refused integer entry does not stop the others from being made: GL_R8UI is tried once,
    // GL_RGBA8 once, and neither is repeated.
    EXPECT_EQ(argumentColumn("glTexImage2D", 2), (std::vector<GLenum>{GL_R8UI, GL_RGBA8}));
}

// The "rgba=3x8t" form makes three attachments but leaves slots 1 and 2 unselected until
// drawIntoAllColorAttachments() is called. That call must reach the framebuffer rendered into and
// the one resolved into, hence two glDrawBuffers calls.
TEST_F(FakeGlTest, DrawIntoAllColorAttachmentsSelectsEveryAttachmentOfBothFramebuffers) {
    enableMultisampling();
    FramebufferObject fbo("rgba=3x8t samples=2");
    printedBy([&] { fbo.initialize(16, 8); });
    EXPECT_EQ(fakegl::countOf("glDrawBuffers"), 0u);
    EXPECT_EQ(fakegl::drawBufferSlotOf(fbo.framebufferId, 1), GLenum{GL_NONE});
    fakegl::script().glxContext = 1;
    // 77 stands for a framebuffer of the caller. Draw buffers can only be set on the bound
    // framebuffer, so the call has to bind its own two and then put 77 back.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 77);
    fakegl::clearLog();
    fbo.drawIntoAllColorAttachments();
    EXPECT_EQ(fakegl::countOf("glDrawBuffers"), 2u);
    for (const GLuint framebuffer : {fbo.framebufferId, fbo.multisampleFramebufferId}) {
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(fakegl::drawBufferSlotOf(framebuffer, slot),
                      GLenum{GL_COLOR_ATTACHMENT0} + static_cast<GLenum>(slot));
        }
    }
    EXPECT_EQ(fakegl::drawFramebuffer(), 77u);
    // A resolve puts every draw buffer back, not the one it drew into.
    fbo.beginRendering(false);
    // endRendering() leaves the samples unresolved; binding a color texture is what brings on the
    // resolve checked here.
    fbo.endRendering(false);
    fbo.bindColorTexture(2);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(fakegl::drawBufferSlotOf(fbo.framebufferId, slot),
                  GLenum{GL_COLOR_ATTACHMENT0} + static_cast<GLenum>(slot));
    }
    // Nothing on an object not built.
    FramebufferObject unbuilt("rgba=4x8t");
    // Cleared after the constructor, so the empty log speaks for drawIntoAllColorAttachments()
    // alone.
    fakegl::clearLog();
    unbuilt.drawIntoAllColorAttachments();
    EXPECT_TRUE(fakegl::calls().empty());
}

// ---------------------------------------------------------------------------------------------
// Samples of integer color

TEST_F(FakeGlTest, IntegerColorLowersTheSamplesOfTheWholeLayoutWithOneLine) {
    // The general limit of 8 would allow the 4 samples asked for; the integer limit of 2 does not.
    // The attachments of a framebuffer must agree on their sample count, so rgba8 and the depth
    // buffer come down to 2 along with r32ui.
    enableMultisampling();
    fakegl::script().maxSamples = 8;
    fakegl::script().maxIntegerSamples = 2;
    FramebufferObject fbo("colors=rgba8,r32ui depth=24 samples=4");
    EXPECT_EQ(printedBy([&] { fbo.initialize(16, 8); }),
              "WARNING: FramebufferObject::initialize - this machine only supports up to 2 "
              "samples for integer color. Reset number of samples!\n");
    // The printed line is also kept as a Message, so callers can test for it without comparing
    // text.
    EXPECT_EQ(fbo.latestBuildMessages(), std::vector<Message>{Message::integerSampleLimit});
    EXPECT_EQ(fbo.sampleCount, 2);
    // Every renderbuffer has the one count, each color one its entry's format.
    EXPECT_EQ(argumentColumn("glRenderbufferStorageMultisampleEXT", 1),
              (std::vector<GLenum>{2, 2, 2}));
    EXPECT_EQ(argumentColumn("glRenderbufferStorageMultisampleEXT", 2),
              (std::vector<GLenum>{GL_RGBA8, GL_R32UI, GL_DEPTH_COMPONENT24}));
    // Integer color resolves unfiltered.
    fbo.beginRendering(false);
    fbo.endRendering(false);
    fakegl::clearLog();
    fbo.resolveMultisample();
    for (const fakegl::Call& call : fakegl::callsNamed("glBlitFramebufferEXT")) {
        // Argument 9 of glBlitFramebufferEXT is the filter, after eight rectangle coordinates and
        // the buffer mask. GL refuses a linear blit of integer color or of depth.
        EXPECT_EQ(call.args[9], GL_NEAREST);
    }
    // Three blits match the two color attachments and the depth buffer.
    EXPECT_EQ(fakegl::countOf("glBlitFramebufferEXT"), 3u);

    // Without integer color the limit is not asked.
    fakegl::reset();
    // GL_MAX_INTEGER_SAMPLES is unknown to older GLs, where asking for it raises GL_INVALID_ENUM,
    // so a layout without integer color must build without the query and keep its 4 samples.
    enableMultisampling();
    FramebufferObject plain("colors=rgba8,rgba16f samples=4");
    printedBy([&] { plain.initialize(16, 8); });
    for (const fakegl::Call& call : fakegl::callsNamed("glGetIntegerv")) {
        EXPECT_NE(call.args[0], GL_MAX_INTEGER_SAMPLES);
    }
    EXPECT_EQ(plain.sampleCount, 4);
}

// ---------------------------------------------------------------------------------------------
// sRGB

TEST_F(FakeGlTest, SrgbColorEncodesWhileRenderingAndTheCallersSettingComesBack) {
    enableMultisampling();
    for (const bool callerHadIt : {false, true}) {
        // One sRGB entry is enough, whichever place it has in the list: first in the layout
        // without samples, second in the one with them. With both caller settings this makes four
        // runs.
        for (const char* mode : {"colors=srgba8t,rgba8t", "colors=rgba8,srgba8 samples=2"}) {
            fakegl::reset();
            enableMultisampling();
            FramebufferObject fbo(mode);
            printedBy([&] { fbo.initialize(16, 8); });
            // Done after the build and before the log is cleared, so it acts as the state the
            // caller had on entering beginRendering().
            if (callerHadIt) {
                glEnable(GL_FRAMEBUFFER_SRGB);
            }
            fakegl::clearLog();
            fbo.beginRendering(false);
            EXPECT_TRUE(glIsEnabled(GL_FRAMEBUFFER_SRGB)) << mode;
            fbo.endRendering(false);
            EXPECT_EQ(glIsEnabled(GL_FRAMEBUFFER_SRGB) == GL_TRUE, callerHadIt) << mode;
            // A resolve copies the encoded values: no encoding while it blits, the caller's
            // setting afterwards.
            fakegl::clearLog();
            fbo.resolveMultisample();
            if (fbo.isMultisampled()) {
                ASSERT_GT(fakegl::countOf("glBlitFramebufferEXT"), 0u);
                const std::size_t blit = fakegl::positionOf("glBlitFramebufferEXT", 0);
                const std::vector<fakegl::Call>& calls = fakegl::calls();
                // The state at the first blit is rebuilt by replaying the log. It starts from the
                // caller's setting, which endRendering() had just restored when the log was
                // cleared; then the last glEnable or glDisable of GL_FRAMEBUFFER_SRGB before the
                // blit decides. A glIsEnabled call has the same single argument and changes
                // nothing. With callerHadIt true, a glDisable must therefore come before the blit.
                bool enabledAtBlit = callerHadIt;
                for (std::size_t i = 0; i < blit; ++i) {
                    if (calls[i].args.size() == 1 && calls[i].args[0] == GL_FRAMEBUFFER_SRGB) {
                        enabledAtBlit = calls[i].name == "glEnable"    ? true
                                        : calls[i].name == "glDisable" ? false
                                                                       : enabledAtBlit;
                    }
                }
                EXPECT_FALSE(enabledAtBlit) << mode;
            }
            EXPECT_EQ(glIsEnabled(GL_FRAMEBUFFER_SRGB) == GL_TRUE, callerHadIt) << mode;
        }
    }
    // Without sRGB color the setting is not touched.
    fakegl::reset();
    FramebufferObject plain("colors=rgba8t");
    printedBy([&] { plain.initialize(16, 8); });
    fakegl::clearLog();
    plain.beginRendering(false);
    plain.endRendering(false);
    // Counted from the log, not asked through glIsEnabled, since such a question would itself be
    // one of the calls counted.
    EXPECT_EQ(fakegl::countOf("glIsEnabled"), 0u);
    EXPECT_EQ(fakegl::countOf("glEnable"), 0u);
}

// ---------------------------------------------------------------------------------------------
// A compared depth texture, explicit depth formats

TEST_F(FakeGlTest, ACompareFunctionMakesTheDepthTextureAShadowMapThatBindingKeeps) {
    FramebufferObject fbo("rgba=32t depth=24t compare=lequal");
    EXPECT_EQ(printedBy([&] { fbo.initialize(16, 8); }), "");
    // Replays the log to find the last value set for one parameter of the depth texture.
    // glTexParameteri names no texture, so the loop tracks the latest glBindTexture and skips
    // parameters set while another texture was bound. It returns 0 when the parameter was not set
    // since the log was last cleared.
    const auto parameterOfDepth = [&](GLenum name) {
        GLenum value = 0;
        GLuint bound = 0;
        for (const fakegl::Call& call : fakegl::calls()) {
            if (call.name == "glBindTexture") {
                bound = static_cast<GLuint>(call.args[1]);
            } else if (call.name == "glTexParameteri" && bound == fbo.depthStencilId &&
                       call.args[1] == name) {
                value = static_cast<GLenum>(call.args[2]);
            }
        }
        return value;
    };
    EXPECT_EQ(parameterOfDepth(GL_TEXTURE_COMPARE_MODE), GLenum{GL_COMPARE_REF_TO_TEXTURE});
    EXPECT_EQ(parameterOfDepth(GL_TEXTURE_COMPARE_FUNC), GLenum{GL_LEQUAL});
    EXPECT_EQ(parameterOfDepth(GL_TEXTURE_MIN_FILTER), GLenum{GL_LINEAR});
    // The members say GL_NEAREST (full float color); the bind keeps the shadow map linear.
    ASSERT_EQ(fbo.minFilter, GLenum{GL_NEAREST});
    fakegl::clearLog();
    fbo.bindDepthTexture();
    EXPECT_EQ(parameterOfDepth(GL_TEXTURE_MIN_FILTER), GLenum{GL_LINEAR});
    EXPECT_EQ(parameterOfDepth(GL_TEXTURE_MAG_FILTER), GLenum{GL_LINEAR});
    // The compare mode belongs to the texture object and survives rebinding, so the bind need not
    // repeat it; 0 here means that no such call was logged.
    EXPECT_EQ(parameterOfDepth(GL_TEXTURE_COMPARE_MODE), GLenum{0}) << "not set again, kept";
    // A color attachment gets none of it.
    fakegl::clearLog();
    fbo.bindColorTexture(0);
    for (const fakegl::Call& call : fakegl::callsNamed("glTexParameteri")) {
        EXPECT_NE(call.args[1], GL_TEXTURE_COMPARE_MODE);
    }
}

// Two ways to lack a depth texture: "depth=24" without the "t" is a renderbuffer, and the second
// layout has no depth at all. The exact comparison also fails if the line is printed twice.
TEST_F(FakeGlTest, ACompareFunctionWithoutADepthTextureIsSaidOnceAndDoesNothing) {
    for (const char* mode : {"rgba=8t depth=24 compare=less", "rgba=8t compare=less"}) {
        fakegl::reset();
        FramebufferObject fbo(mode);
        EXPECT_EQ(printedBy([&] { fbo.initialize(16, 8); }),
                  "WARNING: FramebufferObject::initialize - the compare function needs a depth "
                  "texture, which this layout has not: it has no effect\n")
            << mode;
        for (const fakegl::Call& call : fakegl::callsNamed("glTexParameteri")) {
            EXPECT_NE(call.args[1], GL_TEXTURE_COMPARE_MODE) << mode;
        }
    }
}

TEST_F(FakeGlTest, ExplicitDepthFormatsAreMadeAsNamedWithoutTheStencilWarning) {
    // An empty image marks a renderbuffer case, and only then is renderbufferFormat compared; the
    // texture cases leave it 0.
    struct Case {
        const char* mode;
        std::vector<GLenum> image; ///< texture: internal format, format, type
        GLenum renderbufferFormat; ///< or renderbuffer storage
    };
    // Adding "stencil=t" to d32ft must give the same packed image as naming d32fs8t outright,
    // without a warning, because a packed format with float depth exists.
    for (const Case& c : {
             Case{"rgba=8t depthstencil=d32ft",
                  {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
                  0},
             Case{"rgba=8t depthstencil=d32ft stencil=t",
                  {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
                  0},
             Case{"rgba=8t depthstencil=d32fs8t",
                  {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
                  0},
             Case{"rgba=8t depthstencil=d24s8", {}, GL_DEPTH24_STENCIL8},
         }) {
        fakegl::reset();
        FramebufferObject fbo(c.mode);
        EXPECT_EQ(printedBy([&] { fbo.initialize(16, 8); }), "") << c.mode;
        if (!c.image.empty()) {
            const std::vector<std::vector<GLenum>> images = textureImages();
            // Row 0 is the color texture from "rgba=8t", row 1 the depth texture. The assertion on
            // the size stops the test before images[1] is read from too short a list.
            ASSERT_GE(images.size(), 2u) << c.mode;
            EXPECT_EQ(images[1], c.image) << c.mode;
        } else {
            // The depth and the stencil point get the one renderbuffer of the named format.
            EXPECT_EQ(argumentColumn("glRenderbufferStorageEXT", 1),
                      (std::vector<GLenum>{c.renderbufferFormat, c.renderbufferFormat}))
                << c.mode;
        }
    }
    // A stencil token after d16 packs it as ever, with the line.
    fakegl::reset();
    // Unlike d32ft, d16 cannot keep its depth size next to a stencil, so the depth format becomes
    // GL_DEPTH_STENCIL_EXT. The output is compared with the bare message format, which works
    // because this message has nothing to fill in.
    FramebufferObject packed("depthstencil=d16t stencil");
    EXPECT_EQ(printedBy([&] { packed.initialize(16, 8); }),
              quorlith::messageFormat(Message::depthResetForStencil));
    EXPECT_EQ(packed.depthInternalFormat, GLenum{GL_DEPTH_STENCIL_EXT});
}

} // namespace
} // namespace fakegltest
