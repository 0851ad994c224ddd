/*
 * Builds shader programs from source text and draws the four-corner quad that the passes share. A
 * failing stage is reported through the message thread, while the caller gets false at once. The
 * draw function expects its program in use and the quad's vertex buffer bound beforehand.
 */
#include "dovetail_shaders.h"

// The address the error box gives is the plug-in's, not the framework's: its build defines it.
#ifndef DOVETAIL_SUPPORT_EMAIL
#error "define DOVETAIL_SUPPORT_EMAIL (the plug-in's support address) when building the framework"
#endif

namespace
{
    void report (const juce::String& title, const juce::String& error)
    {
        const juce::String message =
            error + "\n\nPlease mail me this info along with your graphics card and os details at " + DOVETAIL_SUPPORT_EMAIL + ". THANKS!";
        // Queued with copies of both strings, since compiling may run on the render thread while
        // alert boxes belong to the message thread.
        juce::MessageManager::callAsync (
            [title, message] { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message, "OK!"); });
    }
}

bool dovetail_compile (juce::OpenGLShaderProgram& program, const juce::String& vertex, const juce::String& fragment)
{
    bool ok = true;
    if (! program.addVertexShader (vertex))
    {
        report ("Vertex shader error", program.getLastError());
        ok = false;
    }
    if (! program.addFragmentShader (fragment))
    {
        report ("Fragment shader error", program.getLastError());
        ok = false;
    }
    program.link();
    return ok;
}

void dovetail_draw_quad (juce::OpenGLShaderProgram& program)
{
    using namespace juce::gl;
    // GL answers -1 when the linked program has no active aPos; nothing is drawn then.
    const auto location = glGetAttribLocation (program.getProgramID(), "aPos");
    if (location < 0)
        return;
    glEnableVertexAttribArray ((GLuint) location);
    glVertexAttribPointer ((GLuint) location, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray ((GLuint) location);
}
