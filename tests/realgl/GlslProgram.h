// What the real-GL tests that draw with their own GLSL share: a shader compiled with its log as
// the failure, a program of a vertex and a fragment shader with the vertex array that core and
// ES need even when the vertices come from gl_VertexID, and the GL's errors and debug messages
// since the last look as text. The GL comes from whichever loader the test uses: include the
// context's header (GLEW or libepoxy) before this one.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace testgl {

/// The GL's own words for whatever went wrong since the last look, or empty: every pending
/// glGetError code, then the debug messages `takeMessages` hands over.
inline std::string glTrouble(std::vector<std::string> (*takeMessages)()) {
    std::string trouble;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", error);
        trouble += "glGetError " + std::string(code) + "\n";
    }
    for (const std::string& message : takeMessages()) {
        trouble += message + "\n";
    }
    return trouble;
}

/// A compiled shader; a failed compile fails the test with the compiler's log.
inline GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        ADD_FAILURE() << "shader: " << log;
    }
    return shader;
}

/// A program from a vertex and a fragment shader (and a geometry shader between them, where the
/// GL has them); the vertex shader makes its own vertices from gl_VertexID, so no buffer is
/// needed (a vertex array object still is, in core and ES). A failed link fails the test with
/// the linker's log.
class Program {
  public:
    Program(const char* vertex, const char* fragment)
        : Program({{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}}) {}
    Program(const char* vertex, const char* geometry, const char* fragment)
        : Program({{GL_VERTEX_SHADER, vertex},
                   {GL_GEOMETRY_SHADER, geometry},
                   {GL_FRAGMENT_SHADER, fragment}}) {}
    ~Program() {
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteProgram(name);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void use() const {
        glUseProgram(name);
        glBindVertexArray(vertexArray);
    }
    GLint uniform(const char* uniformName) const { return glGetUniformLocation(name, uniformName); }

    bool linked() const {
        GLint status = GL_FALSE;
        glGetProgramiv(name, GL_LINK_STATUS, &status);
        return status == GL_TRUE;
    }

  private:
    struct Stage {
        GLenum type;
        const char* source;
    };
    explicit Program(std::initializer_list<Stage> stages) : name(glCreateProgram()) {
        std::vector<GLuint> shaders;
        for (const Stage& stage : stages) {
            shaders.push_back(compile(stage.type, stage.source));
            glAttachShader(name, shaders.back());
        }
        glLinkProgram(name);
        if (!linked()) {
            char log[1024] = {};
            glGetProgramInfoLog(name, sizeof log, nullptr, log);
            ADD_FAILURE() << "program: " << log;
        }
        for (GLuint shader : shaders) {
            glDeleteShader(shader);
        }
        glGenVertexArrays(1, &vertexArray);
    }

    GLuint name;
    GLuint vertexArray = 0;
};

} // namespace testgl
