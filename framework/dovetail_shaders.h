#pragma once

#include <juce_opengl/juce_opengl.h>

// Compiles and links a program; a failing stage shows the support box, drawing goes on.
bool dovetail_compile (juce::OpenGLShaderProgram& program, const juce::String& vertex, const juce::String& fragment);

// Draws the shared unit quad (bound as the array buffer) with the program's "aPos" attribute.
void dovetail_draw_quad (juce::OpenGLShaderProgram& program);
