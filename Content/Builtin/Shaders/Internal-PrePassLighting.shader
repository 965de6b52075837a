Shader "Hidden/Internal-PrePassLighting" {
  Properties {
    _LightTexture0 ("", Any) = "" {}
    _LightTextureB0 ("", 2D) = "" {}
  }
  SubShader {
    // Pass 0: low-range light buffer (exp2-encoded, multiplied in); pass 1: HDR.
    Pass {
      ZWrite Off Fog { Mode Off } Blend DstColor Zero
#glsl "PrePassLighting" Bind "vertex" Vertex Bind "normal" Normal Variants { "POINT" "DIRECTIONAL" "SPOT" "POINT_COOKIE" "DIRECTIONAL_COOKIE" "DIRECTIONAL SHADOWS_SCREEN" }
    }
    Pass {
      ZWrite Off Fog { Mode Off } Blend One One
#glsl "PrePassLightingHDR" Bind "vertex" Vertex Bind "normal" Normal Variants { "POINT" "DIRECTIONAL" "SPOT" "POINT_COOKIE" "DIRECTIONAL_COOKIE" "DIRECTIONAL SHADOWS_SCREEN" }
    }
  }
}
