Shader "Hidden/Camera-DepthTexture" {
  SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
      Fog { Mode Off }
#glsl "DepthTexture" Bind "vertex" Vertex
    }
  }
}
