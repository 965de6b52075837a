#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 xlv_COLOR;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor;
}
#endif

#ifdef FRAGMENT
precision mediump float;
out lowp vec4 _glesFragColor;
in lowp vec4 xlv_COLOR;
void main()
{
    _glesFragColor = xlv_COLOR;
}
#endif
