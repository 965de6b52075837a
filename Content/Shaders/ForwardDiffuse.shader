Shader "Sample/Forward Diffuse" {
  Properties {
    _MainTex ("Base (RGB)", 2D) = "white" {}
  }
  SubShader {
    Tags { "QUEUE" = "Geometry" "RenderType" = "Opaque" }
    Pass {
      Tags { "LIGHTMODE" = "ForwardBase" }
#glsl "ForwardDiffuseBase" Bind "vertex" Vertex Bind "normal" Normal Bind "texcoord" Texcoord0 Variants { "SHADOWS_OFF" "SHADOWS_DEPTH" "SHADOWS_SCREEN" }
    }
    Pass {
      Tags { "LIGHTMODE" = "ForwardAdd" }
      ZWrite Off Blend One One
#glsl "ForwardDiffuseAdd" Bind "vertex" Vertex Bind "normal" Normal Bind "texcoord" Texcoord0 Variants { "SHADOWS_OFF" "SHADOWS_DEPTH" "SHADOWS_SCREEN" "SPOT SHADOWS_OFF" "SPOT SHADOWS_DEPTH" }
    }
    Pass {
      Tags { "LIGHTMODE" = "PrePassBase" }
#glsl "PrePassDiffuseBase" Bind "vertex" Vertex Bind "normal" Normal
    }
    Pass {
      Tags { "LIGHTMODE" = "PrePassFinal" }
#glsl "PrePassDiffuseFinal" Bind "vertex" Vertex Bind "texcoord" Texcoord0
    }
    Pass {
      Tags { "LIGHTMODE" = "ShadowCaster" }
#glsl "ShadowCasterDepth" Bind "vertex" Vertex
    }
  }
}
