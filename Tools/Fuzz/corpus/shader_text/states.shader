Shader "Seed/States" {
  Properties {
    [HideInInspector] _Color ("Colour", Color) = (1, 1, 1, 1)
    _MainTex ("Base", 2D) = "white" { TexGen SphereMap }
    _Cut ("Cut", Range (0, 1)) = 0.5
  }
  Category {
    ZWrite Off Blend SrcAlpha OneMinusSrcAlpha, One Zero
    Tags { "Queue" = "Transparent" }
    SubShader {
      LOD 100
      Pass {
        Name "base" Cull Back ZTest LEqual ColorMask RGB AlphaTest Greater [_Cut]
        Stencil { Ref 1 Comp Always Pass Replace }
        Fog { Mode Global Color (0, 0, 0, 0) Range 1, 10 }
        Material { Diffuse [_Color] Shininess 0.5 }
        Lighting On ColorMaterial AmbientAndDiffuse
        BindChannels { Bind "vertex", Vertex Bind "texcoord", Texcoord0 }
        SetTexture [_MainTex] { ConstantColor (1, 0, 0, 1) Combine Texture * Primary Double, Texture }
      }
      GrabPass { Name "grab" "_Grab" }
      UsePass "Other/BASE"
    }
  }
  Fallback "Diffuse"
}
