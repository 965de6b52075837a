// Shadow casters into a depth-texture shadow map: only the depth counts.
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif

#ifdef FRAGMENT
precision mediump float;
void main()
{
    gl_FragColor = vec4(0.0);
}
#endif
