Shader "Hidden/Camera-DepthNormalTexture" {
  SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
      Fog { Mode Off }
#glsl "DepthNormalTexture" Bind "vertex" Vertex Bind "normal" Normal
    }
  }
}
