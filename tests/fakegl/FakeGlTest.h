// What the FramebufferObject tests on the fake GL share: a fixture that resets the fake before
// each test, standard-output capture, and views of the call log (the internal formats given to
// glTexImage2D, the attachments made, the calls of one operation as name and arguments).
#pragma once

#include "FakeGl.h"
#include "StdoutCapture.h"
#include <quorlith/FramebufferObject.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace fakegltest {

class FakeGlTest : public testing::Test {
  protected:
    void SetUp() override { fakegl::reset(); }
};

/// Runs `action` and returns everything it printed on standard output.
inline std::string printedBy(const std::function<void()>& action) {
    quorlith::StdoutCapture capture;
    action();
    return capture.finish();
}

/// Argument `index` of every call named `name`, in order, as enumerants or names.
inline std::vector<GLenum> argumentColumn(const std::string& name, std::size_t index) {
    std::vector<GLenum> column;
    for (const fakegl::Call& call : fakegl::callsNamed(name)) {
        column.push_back(index < call.args.size() ? static_cast<GLenum>(call.args[index]) : 0);
    }
    return column;
}

/// One attachment call: which kind of object went to which attachment point.
struct Attachment {
    bool isTexture;
    GLenum point;
    GLuint name;
    bool operator==(const Attachment& other) const {
        return isTexture == other.isTexture && point == other.point && name == other.name;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Attachment& a) {
    return out << (a.isTexture ? "texture " : "renderbuffer ") << a.name << " at 0x" << std::hex
               << a.point << std::dec;
}

/// Every glFramebufferTexture2DEXT and glFramebufferRenderbufferEXT call, in order.
inline std::vector<Attachment> attachmentsMade() {
    std::vector<Attachment> made;
    for (const fakegl::Call& call : fakegl::calls()) {
        const bool isTexture = call.name == "glFramebufferTexture2DEXT";
        if (isTexture || call.name == "glFramebufferRenderbufferEXT") {
            made.push_back(
                {isTexture, static_cast<GLenum>(call.args[1]), static_cast<GLuint>(call.args[3])});
        }
    }
    return made;
}

/// A call as its name and arguments, to compare short sequences such as one beginRendering.
struct NamedCall {
    std::string name;
    std::vector<double> args;
    bool operator==(const NamedCall& other) const {
        return name == other.name && args == other.args;
    }
};

inline std::ostream& operator<<(std::ostream& out, const NamedCall& c) {
    out << c.name << "(";
    for (std::size_t i = 0; i < c.args.size(); ++i) {
        out << (i == 0 ? "" : ", ") << c.args[i];
    }
    return out << ")";
}

/// The log since the last reset() or clearLog() as names and arguments.
inline std::vector<NamedCall> loggedCalls() {
    std::vector<NamedCall> logged;
    for (const fakegl::Call& call : fakegl::calls()) {
        logged.push_back({call.name, call.args});
    }
    return logged;
}

template <typename... Values> NamedCall call(const char* name, Values... values) {
    return {name, fakegl::args(values...)};
}

} // namespace fakegltest
