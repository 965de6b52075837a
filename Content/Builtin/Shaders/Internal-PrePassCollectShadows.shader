Shader "Hidden/Internal-PrePassCollectShadows" {
  Properties {
    _ShadowMapTexture ("", Any) = "" {}
  }
  SubShader {
    Pass {
      ZWrite Off ZTest Always Cull Off Fog { Mode Off }
#glsl "PrePassCollectShadows" Bind "vertex" Vertex Bind "texcoord" Texcoord0 Bind "normal" Normal
    }
  }
}
