Shader "Hidden/Internal-CombineDepthNormals" {
  SubShader {
    Pass {
      ZWrite Off ZTest Always Cull Off Fog { Mode Off }
#glsl "CombineDepthNormals" Bind "vertex" Vertex Bind "texcoord" Texcoord0
    }
  }
}
