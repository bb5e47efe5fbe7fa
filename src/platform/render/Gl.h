#pragma once
// OpenGL 3.3 core entry points, linked directly (no loader). Only the
// renderer's sources include this; no GL type appears in a public header.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
