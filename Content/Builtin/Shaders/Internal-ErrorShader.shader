Shader "Hidden/InternalErrorShader" {
  SubShader {
    Pass {
      Name "ERROR"
#glsl "ErrorMagenta" Bind "vertex" Vertex
    }
  }
}
