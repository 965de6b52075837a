// The GL ES entry points of the one table, as an X-macro list (no include
// guard: include it with KELTO_GL_FUNCTION defined).
//
//   KELTO_GL_FUNCTION(ReturnType, name, (parameters), (arguments), requirement)
//
// requirement: KELTO_GL_ES2 (core in ES 2.0), KELTO_GL_ES3 (core in ES 3.0,
// null on an ES 2.0 context) or KELTO_GL_EXT("GL_...") (null unless the
// context's extension string has that whole word). Add an entry here and the
// table, the loader, the recording and no-op modes all follow.

// Core ES 2.0.
KELTO_GL_FUNCTION(void, glActiveTexture, (GLenum texture), (texture), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glBindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glBindRenderbuffer, (GLenum target, GLuint renderbuffer), (target, renderbuffer), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glBindTexture, (GLenum target, GLuint texture), (target, texture), KELTO_GL_ES2)
KELTO_GL_FUNCTION(GLenum, glCheckFramebufferStatus, (GLenum target), (target), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glClear, (GLbitfield mask), (mask), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glClearDepthf, (GLfloat depth), (depth), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glClearStencil, (GLint stencil), (stencil), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glDeleteFramebuffers, (GLsizei n, const GLuint* framebuffers), (n, framebuffers), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glDeleteRenderbuffers, (GLsizei n, const GLuint* renderbuffers), (n, renderbuffers), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glDisable, (GLenum cap), (cap), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glEnable, (GLenum cap), (cap), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glFinish, (), (), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glFlush, (), (), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glFramebufferRenderbuffer, (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer), (target, attachment, renderbuffertarget, renderbuffer), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glFramebufferTexture2D, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level), (target, attachment, textarget, texture, level), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glGenFramebuffers, (GLsizei n, GLuint* framebuffers), (n, framebuffers), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glGenRenderbuffers, (GLsizei n, GLuint* renderbuffers), (n, renderbuffers), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glGenTextures, (GLsizei n, GLuint* textures), (n, textures), KELTO_GL_ES2)
KELTO_GL_FUNCTION(GLenum, glGetError, (), (), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glGetIntegerv, (GLenum pname, GLint* data), (pname, data), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glGetRenderbufferParameteriv, (GLenum target, GLenum pname, GLint* params), (target, pname, params), KELTO_GL_ES2)
KELTO_GL_FUNCTION(const GLubyte*, glGetString, (GLenum name), (name), KELTO_GL_ES2)
KELTO_GL_FUNCTION(GLboolean, glIsTexture, (GLuint texture), (texture), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glPixelStorei, (GLenum pname, GLint param), (pname, param), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels), (x, y, width, height, format, type, pixels), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glRenderbufferStorage, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height), (target, internalformat, width, height), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glTexImage2D, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels), (target, level, internalformat, width, height, border, format, type, pixels), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels), (target, level, xoffset, yoffset, width, height, format, type, pixels), KELTO_GL_ES2)
KELTO_GL_FUNCTION(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height), KELTO_GL_ES2)

// Core ES 3.0.
KELTO_GL_FUNCTION(void, glBlitFramebuffer, (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter), (srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter), KELTO_GL_ES3)
KELTO_GL_FUNCTION(const GLubyte*, glGetStringi, (GLenum name, GLuint index), (name, index), KELTO_GL_ES3)
KELTO_GL_FUNCTION(void, glInvalidateFramebuffer, (GLenum target, GLsizei numAttachments, const GLenum* attachments), (target, numAttachments, attachments), KELTO_GL_ES3)
KELTO_GL_FUNCTION(void, glReadBuffer, (GLenum src), (src), KELTO_GL_ES3)
KELTO_GL_FUNCTION(void, glRenderbufferStorageMultisample, (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height), (target, samples, internalformat, width, height), KELTO_GL_ES3)

// Extensions.
KELTO_GL_FUNCTION(void, glDiscardFramebufferEXT, (GLenum target, GLsizei numAttachments, const GLenum* attachments), (target, numAttachments, attachments), KELTO_GL_EXT("GL_EXT_discard_framebuffer"))
KELTO_GL_FUNCTION(void, glPopGroupMarkerEXT, (), (), KELTO_GL_EXT("GL_EXT_debug_marker"))
KELTO_GL_FUNCTION(void, glPushGroupMarkerEXT, (GLsizei length, const GLchar* marker), (length, marker), KELTO_GL_EXT("GL_EXT_debug_marker"))
KELTO_GL_FUNCTION(void, glRenderbufferStorageMultisampleAPPLE, (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height), (target, samples, internalformat, width, height), KELTO_GL_EXT("GL_APPLE_framebuffer_multisample"))
KELTO_GL_FUNCTION(void, glResolveMultisampleFramebufferAPPLE, (), (), KELTO_GL_EXT("GL_APPLE_framebuffer_multisample"))
