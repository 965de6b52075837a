#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
precision mediump float;
out lowp vec4 _glesFragColor;
void main()
{
    _glesFragColor = vec4(1.0, 0.0, 1.0, 1.0);
}
#endif
