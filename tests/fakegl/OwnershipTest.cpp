// What an object may touch, on the fake GL: GL only in the context it was built in, deletions by
// the record of what it built whatever a parse has said since, and binds of its own textures
// only, on a driver that hands freed names out again.
#include "FakeGlTest.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace fakegltest {
namespace {

constexpr int width = 16;
constexpr int height = 8;

std::string foreignContextLine(const std::string& operation) {
    return "ERROR: FramebufferObject::" + operation +
           " - called outside the OpenGL context the object was built in; such calls do "
           "nothing\n";
}

// ---------------------------------------------------------------------------------------------
// Calls made while another context is current.

struct Context {
    const char* description;
    const char* id; // in test names
    int glx;
    int egl;
};

std::ostream& operator<<(std::ostream& out, const Context& c) {
    return out << c.description;
}

// The object is always built in GLX context 1.
const Context foreignContexts[] = {
    {"another GLX context", "InAnotherGlxContext", 2, 0},
    {"an EGL context", "InAnEglContext", 0, 1},
    {"no context", "WithNoContext", 0, 0},
};

void makeCurrent(const Context& context) {
    fakegl::script().glxContext = context.glx;
    fakegl::script().eglContext = context.egl;
}

const Context ownContext{"its own context", "InItsOwnContext", 1, 0};

// Every public operation that touches GL on a built object, with its result (true for those
// without one).
struct Operation {
    const char* name;
    bool hasResult;
    std::function<bool(FramebufferObject&)> run;
};

std::ostream& operator<<(std::ostream& out, const Operation& o) {
    return out << o.name;
}

float pixels[width * height * 4];

const Operation operations[] = {
    {"initialize", true, [](FramebufferObject& f) { return f.initialize(width, height); }},
    {"reinitialize", true,
     [](FramebufferObject& f) { return f.reinitialize(width, height, "rgba=8t"); }},
    {"beginRendering", false,
     [](FramebufferObject& f) {
         f.beginRendering(true);
         return true;
     }},
    {"endRendering", false,
     [](FramebufferObject& f) {
         f.endRendering(true);
         return true;
     }},
    {"bindColorTexture", false,
     [](FramebufferObject& f) {
         f.bindColorTexture(0);
         return true;
     }},
    {"bindDepthTexture", false,
     [](FramebufferObject& f) {
         f.bindDepthTexture();
         return true;
     }},
    {"applyTextureParameters", false,
     [](FramebufferObject& f) {
         f.applyTextureParameters();
         return true;
     }},
    {"readColorAttachment", true,
     [](FramebufferObject& f) { return f.readColorAttachment(0, GL_RGBA, GL_FLOAT, pixels); }},
    {"readDepthAttachment", true,
     [](FramebufferObject& f) { return f.readDepthAttachment(GL_FLOAT, pixels); }},
    {"resolveMultisample", false,
     [](FramebufferObject& f) {
         f.resolveMultisample();
         return true;
     }},
    {"resolveColorAttachment", false,
     [](FramebufferObject& f) {
         f.resolveColorAttachment(0);
         return true;
     }},
    {"resolveDepthAttachment", false,
     [](FramebufferObject& f) {
         f.resolveDepthAttachment();
         return true;
     }},
};

void enableMultisampling() {
    fakegl::Extensions extensions;
    extensions.framebufferMultisample = true;
    extensions.framebufferBlit = true;
    fakegl::setExtensions(extensions);
}

class ForeignContext : public FakeGlTest,
                       public testing::WithParamInterface<std::tuple<Operation, Context>> {
  protected:
    void SetUp() override {
        FakeGlTest::SetUp();
        enableMultisampling();
    }
};

TEST_P(ForeignContext, CallDoesNothingAndIsReportedOnce) {
    const Operation& operation = std::get<0>(GetParam());
    const Context& context = std::get<1>(GetParam());
    makeCurrent(ownContext);
    // Multisampled and drawn into, so that every operation has GL work to do in its own context,
    // resolves included.
    FramebufferObject fbo("rgba=4x16t depth=24t stencil=t samples=4");
    ASSERT_TRUE(fbo.initialize(width, height));
    ASSERT_TRUE(fbo.isMultisampled());
    fbo.beginRendering(false);
    fbo.endRendering(false);
    const GLuint framebuffer = fbo.framebufferId;
    const GLuint depth = fbo.depthStencilId;
    makeCurrent(context);
    fakegl::clearLog();

    bool result = true;
    EXPECT_EQ(printedBy([&] { result = operation.run(fbo); }), foreignContextLine(operation.name));
    EXPECT_EQ(fakegl::calls().size(), 0u);
    if (operation.hasResult) {
        EXPECT_FALSE(result);
    }
    // Once per object: neither the same call nor another one prints again.
    EXPECT_EQ(printedBy([&] {
                  operation.run(fbo);
                  fbo.bindDepthTexture();
              }),
              "");
    EXPECT_EQ(fakegl::calls().size(), 0u);
    EXPECT_TRUE(fbo.initialized);
    EXPECT_EQ(fbo.framebufferId, framebuffer);
    EXPECT_EQ(fbo.depthStencilId, depth);

    // Back in its own context the object works as before.
    makeCurrent(ownContext);
    EXPECT_TRUE(operation.run(fbo));
    EXPECT_GT(fakegl::calls().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Operations, ForeignContext,
                         testing::Combine(testing::ValuesIn(operations),
                                          testing::ValuesIn(foreignContexts)),
                         [](const testing::TestParamInfo<std::tuple<Operation, Context>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).id;
                         });

// The destructor in another context leaves the names alone (they may still name the objects of
// a context that lives on) and says so; with no context current at all it stays silent, as at
// exit after the window was closed.
TEST_F(FakeGlTest, DestructorInAnotherContextDeletesNothing) {
    for (const Context& context : foreignContexts) {
        SCOPED_TRACE(context.description);
        makeCurrent(ownContext);
        std::string printed;
        {
            auto fbo = std::make_unique<FramebufferObject>("rgba=8t depth=24t");
            fbo->initialize(width, height);
            makeCurrent(context);
            fakegl::clearLog();
            printed = printedBy([&] { fbo.reset(); });
        }
        EXPECT_EQ(fakegl::calls().size(), 0u);
        const bool anyContext = context.glx != 0 || context.egl != 0;
        EXPECT_EQ(printed, anyContext ? foreignContextLine("~FramebufferObject") : "");
    }
}

// An object built in an EGL context belongs to that one, not to every EGL context.
TEST_F(FakeGlTest, ObjectBuiltThroughEglBelongsToItsEglContext) {
    makeCurrent({"EGL context 7", "", 0, 7});
    FramebufferObject fbo("rgba=8t");
    fbo.initialize(width, height);
    fakegl::clearLog();
    fbo.bindColorTexture(0);
    EXPECT_EQ(fakegl::countOf("glBindTexture"), 1u);

    makeCurrent({"EGL context 8", "", 0, 8});
    fakegl::clearLog();
    EXPECT_EQ(printedBy([&] { fbo.bindColorTexture(0); }), foreignContextLine("bindColorTexture"));
    EXPECT_EQ(fakegl::calls().size(), 0u);
}

// ---------------------------------------------------------------------------------------------
// A parse between build and teardown: the teardown deletes what was built.

// The names of every glGen* or glDelete* call of the log, by the kind of object.
std::map<std::string, std::multiset<GLuint>> namesByKind(const std::string& verb) {
    std::map<std::string, std::multiset<GLuint>> names;
    for (const fakegl::Call& call : fakegl::calls()) {
        if (call.name.rfind(verb, 0) == 0) {
            names[call.name.substr(verb.size())].insert(call.args.begin() + 1, call.args.end());
        }
    }
    return names;
}

struct ParseCase {
    const char* built;
    const char* parsed;
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c) {
    return out << c.built << " parsed as " << c.parsed;
}

class ParseBeforeTeardown : public FakeGlTest, public testing::WithParamInterface<ParseCase> {
  protected:
    void SetUp() override {
        FakeGlTest::SetUp();
        enableMultisampling();
    }
};

TEST_P(ParseBeforeTeardown, ReinitializeDeletesWhatWasBuilt) {
    FramebufferObject fbo(GetParam().built);
    fbo.initialize(width, height);
    std::map<std::string, std::multiset<GLuint>> built = namesByKind("glGen");
    built.erase("ProgramsARB"); // survives a rebuild
    fakegl::clearLog();

    fbo.parseModeString(GetParam().parsed);
    fbo.reinitialize(width, height, "rgba=8t");

    EXPECT_EQ(namesByKind("glDelete"), built);
}

TEST_P(ParseBeforeTeardown, DestructorDeletesWhatWasBuilt) {
    std::map<std::string, std::multiset<GLuint>> built;
    {
        FramebufferObject fbo(GetParam().built);
        fbo.initialize(width, height);
        built = namesByKind("glGen");
        fakegl::clearLog();
        fbo.parseModeString(GetParam().parsed);
    }
    EXPECT_EQ(namesByKind("glDelete"), built);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ParseBeforeTeardown,
    testing::Values(ParseCase{"rgba=4x8t depth=24t", "rgba=8 depth=24"},
                    ParseCase{"rgba=2x8 depth=24", "rgba=4x8t depth=24t stencil=t"},
                    ParseCase{"rgba=4x8t depth=24t stencil=t", "depth=24"},
                    ParseCase{"rgba=3x8t", "rgba=2x8t depth=16t"},
                    ParseCase{"rgba=2x8t depth=24t samples=4", "rgba=4x8t"},
                    ParseCase{"rgba=4x8 depth=24 samples=2", "rgba=2x8t depth=24t"}));

// A parse while the object is drawn into: the resolve copies what the build made (two colors,
// depth without stencil), not the four colors and the stencil the parse now asks for, which the
// multisample framebuffer does not have.
TEST_F(FakeGlTest, ResolveAfterAParseCopiesWhatWasBuilt) {
    enableMultisampling();
    FramebufferObject fbo("rgba=2x8t depth=24t samples=4");
    fbo.initialize(width, height);
    ASSERT_TRUE(fbo.isMultisampled());
    fbo.beginRendering(false);
    fbo.parseModeString("rgba=4x8t depth=24t stencil=t");
    fbo.endRendering(false);
    fakegl::clearLog();

    fbo.resolveMultisample();

    ASSERT_EQ(fakegl::countOf("glBlitFramebufferEXT"), 3u);
    for (std::size_t blit = 0; blit < 3; ++blit) {
        const GLbitfield mask = blit < 2 ? GL_COLOR_BUFFER_BIT : GL_DEPTH_BUFFER_BIT;
        EXPECT_EQ(fakegl::argsOf("glBlitFramebufferEXT", blit)[8], mask) << "blit " << blit;
    }
    EXPECT_EQ(fakegl::argsOf("glReadBuffer", 1), fakegl::args(GL_COLOR_ATTACHMENT1_EXT));
}

// ---------------------------------------------------------------------------------------------
// Binds on a driver that reuses freed names: what the object deleted, and what is no texture,
// binds texture 0, never a name that now belongs to another object.

struct StaleCase {
    const char* description;
    const char* built;
    const char* rebuilt; // null: no rebuild
    const char* parsed;  // parsed after the rebuild, without another one; null: none
    std::function<void(FramebufferObject&)> bind;
};

std::ostream& operator<<(std::ostream& out, const StaleCase& c) {
    return out << c.description;
}

class ReusedNames : public FakeGlTest, public testing::WithParamInterface<StaleCase> {};

TEST_P(ReusedNames, BindsTextureZero) {
    const StaleCase& c = GetParam();
    fakegl::script().reusesFreedNames = true;
    FramebufferObject fbo(c.built);
    fbo.initialize(width, height);
    if (c.rebuilt != nullptr) {
        fbo.reinitialize(width, height, c.rebuilt);
    }
    if (c.parsed != nullptr) {
        fbo.parseModeString(c.parsed);
    }
    // Another object takes whatever names are free.
    FramebufferObject other("rgba=4x8t depth=24t");
    other.initialize(width, height);
    fakegl::clearLog();

    c.bind(fbo);

    EXPECT_EQ(fakegl::argsOf("glBindTexture", 0), fakegl::args(fbo.textureTarget, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ReusedNames,
    testing::Values(StaleCase{"depth after a rebuild without depth", "rgba=8t depth=24t", "rgba=8t",
                              nullptr, [](FramebufferObject& f) { f.bindDepthTexture(); }},
                    StaleCase{"color 3 after a rebuild with two colors and a parse of four",
                              "rgba=4x8t", "rgba=2x8t", "rgba=4x8t",
                              [](FramebufferObject& f) { f.bindColorTexture(3); }},
                    StaleCase{"a depth renderbuffer", "rgba=8t depth=24", nullptr, nullptr,
                              [](FramebufferObject& f) { f.bindDepthTexture(); }},
                    StaleCase{"a color renderbuffer", "rgba=2x8 depth=24t", nullptr, nullptr,
                              [](FramebufferObject& f) { f.bindColorTexture(1); }}));

// Every name a teardown deletes is zeroed: after a rebuild into a smaller layout the members
// hold the new layout's names and zeros, never a deleted name.
TEST_F(FakeGlTest, RebuildLeavesNoDeletedNameInTheMembers) {
    enableMultisampling();
    FramebufferObject fbo("rgba=4x8t depth=24t stencil=t samples=4");
    fbo.initialize(width, height);
    ASSERT_TRUE(fbo.isMultisampled());

    fbo.reinitialize(width, height, "rgba=2x8t");

    const std::multiset<GLuint> deleted = namesByKind("glDelete")["Textures"];
    ASSERT_EQ(deleted.size(), 5u);
    EXPECT_NE(fbo.colorAttachmentIds[0], 0u);
    EXPECT_NE(fbo.colorAttachmentIds[1], 0u);
    for (int index = 2; index < FramebufferObject::maxColorAttachments; ++index) {
        EXPECT_EQ(fbo.colorAttachmentIds[index], 0u) << "entry " << index;
    }
    EXPECT_EQ(fbo.depthStencilId, 0u);
    EXPECT_EQ(fbo.multisampleFramebufferId, 0u);
    for (const GLuint name : fbo.multisampleColorIds) {
        EXPECT_EQ(name, 0u);
    }
    EXPECT_EQ(fbo.multisampleDepthStencilId, 0u);
}

// A frame calls the early resolves every frame, multisampled or not: on an object without
// samples they return before anything else, asking the window system nothing (a query per
// frame) and never printing the foreign-context line, whichever context is current.
TEST_F(FakeGlTest, EarlyResolvesWithoutSamplesAskNothing) {
    FramebufferObject object("rgba=4x8t depth=24t stencil=t");
    object.initialize(width, height);
    for (const int context : {1, 2, 0}) { // its own, another one, none
        SCOPED_TRACE(context);
        fakegl::script().glxContext = context;
        fakegl::clearLog();
        const std::string printed = printedBy([&] {
            for (int index = -1; index <= FramebufferObject::maxColorAttachments; ++index) {
                object.resolveColorAttachment(index);
            }
            object.resolveDepthAttachment();
        });
        EXPECT_EQ(printed, "");
        EXPECT_EQ(fakegl::windowSystemQueries(), 0u);
        EXPECT_TRUE(fakegl::calls().empty());
    }
    fakegl::script().glxContext = 1;
}

// ---------------------------------------------------------------------------------------------
// What the check costs: a question to the window system is dearer than most GL calls (libglvnd
// makes a system call inside it), so each public call asks once, and only the window system
// the object's context was made current through.

// The public operations that touch GL besides those of the table above.
const Operation moreOperations[] = {
    {"readColorAttachment of a region", true,
     [](FramebufferObject& f) {
         return f.readColorAttachment(1, 1, 1, 2, 2, GL_RGBA, GL_FLOAT, pixels);
     }},
    {"readDepthAttachment of a region", true,
     [](FramebufferObject& f) { return f.readDepthAttachment(0, 0, 2, 2, GL_FLOAT, pixels); }},
    {"resize", true, [](FramebufferObject& f) { return f.resize(width / 2, height / 2); }},
    {"generateMipmaps", false,
     [](FramebufferObject& f) {
         f.generateMipmaps();
         return true;
     }},
    {"clearColorAttachment", true,
     [](FramebufferObject& f) {
         const GLfloat value[4] = {0.25f, 0.5f, 0.75f, 1.0f};
         return f.clearColorAttachment(2, value);
     }},
    {"drawIntoAllColorAttachments", false,
     [](FramebufferObject& f) {
         f.drawIntoAllColorAttachments();
         return true;
     }},
    {"startReadColorAttachment", true,
     [](FramebufferObject& f) {
         FramebufferObject::PendingRead read =
             f.startReadColorAttachment(0, 0, 0, 2, 2, GL_RGBA, GL_FLOAT);
         return read.holdsRead();
     }},
    {"startReadDepthAttachment", true,
     [](FramebufferObject& f) {
         return f.startReadDepthAttachment(0, 0, 2, 2, GL_FLOAT).holdsRead();
     }},
};

// Every operation of both tables.
std::vector<Operation> everyOperation() {
    std::vector<Operation> every(std::begin(operations), std::end(operations));
    every.insert(every.end(), std::begin(moreOperations), std::end(moreOperations));
    return every;
}

// An object with work for every operation: multisampled, with depth and stencil, drawn into
// (the resolves of a resolved object return before asking anything).
std::unique_ptr<FramebufferObject> drawnObject() {
    auto fbo = std::make_unique<FramebufferObject>("rgba=4x16t depth=24t stencil=t samples=4");
    EXPECT_TRUE(fbo->initialize(width, height));
    fbo->beginRendering(false);
    fbo->endRendering(false);
    return fbo;
}

void enableEverythingTheOperationsUse() {
    fakegl::Extensions extensions;
    extensions.framebufferMultisample = true;
    extensions.framebufferBlit = true;
    extensions.pixelBufferObject = true;
    extensions.sync = true;
    fakegl::setExtensions(extensions);
}

// A GLX-built object asks GLX once per call. An EGL-built one asks EGL once: it used to ask GLX
// first, then EGL, on every call, and an operation made of other public operations (a rebuild,
// an asynchronous read) asked again in each of them.
TEST_F(FakeGlTest, EachCallAsksItsOwnWindowSystemOnce) {
    enableEverythingTheOperationsUse();
    for (const Context& builtIn : {Context{"GLX", "", 1, 0}, Context{"EGL", "", 0, 1}}) {
        makeCurrent(builtIn);
        for (const Operation& operation : everyOperation()) {
            SCOPED_TRACE(std::string(builtIn.description) + ": " + operation.name);
            const std::unique_ptr<FramebufferObject> fbo = drawnObject();
            fakegl::clearLog();
            EXPECT_TRUE(operation.run(*fbo));
            EXPECT_EQ(fakegl::windowSystemQueries(), 1u);
            EXPECT_EQ(printedBy([&] { fbo->reset("rgba=8t"); }), "");
        }
        // Finishing a read is a call of its own (the pending read holds a fence).
        const std::unique_ptr<FramebufferObject> fbo = drawnObject();
        FramebufferObject::PendingRead read =
            fbo->startReadColorAttachment(0, 0, 0, 2, 2, GL_RGBA, GL_FLOAT);
        fakegl::clearLog();
        EXPECT_EQ(fbo->finishRead(read, pixels), FramebufferObject::ReadState::done);
        EXPECT_EQ(fakegl::windowSystemQueries(), 1u);
        fbo->reset("rgba=8t");
    }
    makeCurrent(ownContext);
}

// Under a vouch the calls ask nothing, for every object of the vouched context, while objects
// of another context are still refused. A build that checks vouches asks on every call, and
// reports a vouch broken by a switch of context once.
TEST_F(FakeGlTest, VouchedCallsTrustTheVouchedContext) {
    enableEverythingTheOperationsUse();
    makeCurrent(ownContext);
    FramebufferObject first("rgba=4x16t depth=24t stencil=t samples=4");
    FramebufferObject second("rgba=8t depth=24t");
    ASSERT_TRUE(first.initialize(width, height));
    ASSERT_TRUE(second.initialize(width, height));
    // One object for each operation, each with work to do.
    const std::vector<Operation> every = everyOperation();
    std::vector<std::unique_ptr<FramebufferObject>> objects;
    for (std::size_t i = 0; i < every.size(); ++i) {
        objects.push_back(drawnObject());
    }
    makeCurrent(foreignContexts[0]);
    FramebufferObject foreign("rgba=8t");
    ASSERT_TRUE(foreign.initialize(width, height));
    makeCurrent(ownContext);

    std::size_t questions = 0;
    std::size_t loopBinds = 0;
    std::size_t foreignBinds = 0;
    fakegl::clearLog();
    std::string printed = printedBy([&] {
        const quorlith::VouchedContext vouch;
        EXPECT_EQ(fakegl::windowSystemQueries(), 1u); // the vouch's own question
        for (int round = 0; round < 10; ++round) {
            for (FramebufferObject* fbo : {&first, &second}) {
                fbo->bindColorTexture(0);
                fbo->beginRendering(false);
                fbo->endRendering(false);
            }
        }
        loopBinds = fakegl::countOf("glBindTexture");
        for (std::size_t i = 0; i < every.size(); ++i) {
            EXPECT_TRUE(every[i].run(*objects[i])) << every[i].name;
        }
        questions = fakegl::windowSystemQueries();
        fakegl::clearLog();
        foreign.bindColorTexture(0);
        foreignBinds = fakegl::countOf("glBindTexture");
        questions += fakegl::windowSystemQueries();
    });
#ifndef QUORLITH_CHECK_VOUCHES
    EXPECT_EQ(questions, 1u);
#else
    EXPECT_GT(questions, 1u);
#endif
    EXPECT_EQ(loopBinds, 20u);
    // The object of another context is refused as without a vouch.
    EXPECT_EQ(printed, foreignContextLine("bindColorTexture"));
    EXPECT_EQ(foreignBinds, 0u);
    // The vouch ended with its scope: the next call asks again.
    fakegl::clearLog();
    first.bindColorTexture(0);
    EXPECT_EQ(fakegl::windowSystemQueries(), 1u);

    // A broken promise: another context made current while the vouch lives.
    fakegl::clearLog();
    printed = printedBy([&] {
        const quorlith::VouchedContext vouch;
        makeCurrent(foreignContexts[0]);
        first.bindColorTexture(0);
        second.bindColorTexture(0);
        makeCurrent(ownContext);
    });
#ifndef QUORLITH_CHECK_VOUCHES
    // Trusted: the calls went ahead in the other context, as the class's documentation warns.
    EXPECT_EQ(printed, "");
    EXPECT_EQ(fakegl::countOf("glBindTexture"), 2u);
#else
    // Each object refuses, and says so once, as without a vouch.
    EXPECT_EQ(printed, std::string(quorlith::messageFormat(quorlith::Message::vouchBroken)) +
                           foreignContextLine("bindColorTexture") +
                           foreignContextLine("bindColorTexture"));
    EXPECT_EQ(fakegl::countOf("glBindTexture"), 0u);
#endif
    for (const std::unique_ptr<FramebufferObject>& object : objects) {
        object->reset("rgba=8t");
    }
    makeCurrent(foreignContexts[0]);
    foreign.reset("rgba=8t");
    makeCurrent(ownContext);
}

// Vouches nest: the innermost one names the context current when it was made, and the outer
// one holds again once it ends.
TEST_F(FakeGlTest, VouchesNest) {
    makeCurrent(ownContext);
    FramebufferObject own("rgba=8t");
    ASSERT_TRUE(own.initialize(width, height));
    makeCurrent(foreignContexts[0]);
    FramebufferObject other("rgba=8t");
    ASSERT_TRUE(other.initialize(width, height));
    makeCurrent(ownContext);

    fakegl::clearLog();
    const std::string printed = printedBy([&] {
        const quorlith::VouchedContext outer;
        own.bindColorTexture(0);
        makeCurrent(foreignContexts[0]);
        {
            const quorlith::VouchedContext inner;
            other.bindColorTexture(0);
        }
        makeCurrent(ownContext);
        own.bindColorTexture(0);
    });
    EXPECT_EQ(printed, "");
    EXPECT_EQ(fakegl::countOf("glBindTexture"), 3u);
    makeCurrent(foreignContexts[0]);
    other.reset("rgba=8t");
    makeCurrent(ownContext);
}

} // namespace
} // namespace fakegltest
