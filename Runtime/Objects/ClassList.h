// The class table: one line per engine class, in ascending class-ID order.
// Serialized files store objects by these IDs, so an ID never changes and is
// never reused. This file is expanded several times (class-ID constants, the
// constant table, every area's class list); each includer defines
// KELTO_CLASS(ID, Name, Base, Kind, Owner) first. No include guard on purpose.
//
// Columns:
//   ID     the fixed class ID (0..4095).
//   Name   the class name as registered and as scripts see it; also the C++
//          class name (classes in namespace Kelto are named without it).
//   Base   the base class's Name; NoClass for the root.
//   Kind   Concrete; Abstract (a base class only, may still have a factory);
//          BaseOnly (abstract, and registered only by its derived classes'
//          register functions: it has no row in the class callbacks table).
//   Owner  the area whose class list registers the class at start-up
//          (Objects = Runtime/Objects); Pending while no code exists yet.
//
// How to add an engine class:
//   1. The class table. If its line is here already (every class of the data
//      format is), change Pending to your area's owner token; otherwise add a
//      line in ID order with a fresh ID. Consistency (unique IDs, order, known
//      bases) is checked at compile time in ClassIDs.h.
//   2. The header. Derive from the base and open the class body with
//      KELTO_DECLARE_OBJECT(Name, Base) (ObjectDefines.h): it declares Super,
//      kClassID, GetClassID, the register function and the factory, and checks
//      that the C++ base is the base listed here. Give the class a constructor
//      (MemLabel, ObjectCreationMode) that forwards both to the base, and one
//      template<class TransferFunction> void Transfer(TransferFunction&) that
//      calls Super::Transfer first, then names its own fields. Optional class
//      hooks are static member functions InitializeClass, PostInitializeClass
//      and CleanupClass; the class list finds them on its own. Name and Base
//      are written unqualified: a class of namespace Kelto (GameObject,
//      Component, Material, Joint) is declared inside the namespace, and code
//      outside it that uses the name as a Base adds a using-declaration.
//   3. The .cpp. KELTO_IMPLEMENT_OBJECT(Name) defines the register function
//      (base first) and the factory. A serialized class also puts
//      KELTO_DECLARE_VIRTUAL_TRANSFER() in its body and
//      KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Name) in a .cpp that sees the visitors.
//   4. Only for the first class of a new area: the area's class list, one
//      function in the area (see RegisterObjectsClasses in ObjectsStartup.cpp)
//      that includes ClassListRegistration.h and the headers of the area's
//      classes, claims the area's owner token and expands the table:
//          #define KELTO_CLASS_OWNER_Physics KELTO_CLASS_OWNED
//          void RegisterPhysicsClasses()
//          {
//          #define KELTO_CLASS(id, name, base, kind, owner) KELTO_REGISTER_IF_OWNED(id, name, kind, owner)
//          #include "Runtime/Objects/ClassList.h"
//          #undef KELTO_CLASS
//          }
//      and one call of it in the player's start-up list (RegisterAllClassCallbacks
//      in Classes/PlayerMain.cpp), after the lists of the areas below it.
//      Class lists skip classes that are registered already, so a class named
//      by two lists is registered once.

#ifndef KELTO_CLASS
#error "Define KELTO_CLASS(ID, Name, Base, Kind, Owner) before including ClassList.h"
#endif

KELTO_CLASS(  0, Object,                     NoClass,                   BaseOnly, Objects) // object model
KELTO_CLASS(  1, GameObject,                 EditorExtension,           Concrete, Objects) // object model
KELTO_CLASS(  2, Component,                  EditorExtension,           Concrete, Objects) // object model
KELTO_CLASS(  3, LevelGameManager,           GameManager,               Abstract, Objects) // object model
KELTO_CLASS(  4, Transform,                  Component,                 Concrete, Objects) // object model
KELTO_CLASS(  5, TimeManager,                GlobalGameManager,         Concrete, PlayerManagers) // player runtime
KELTO_CLASS(  6, GlobalGameManager,          GameManager,               BaseOnly, Objects) // object model
KELTO_CLASS(  8, Behaviour,                  Component,                 Abstract, Objects) // object model
KELTO_CLASS(  9, GameManager,                Object,                    Abstract, Objects) // object model
KELTO_CLASS( 11, AudioManager,               GlobalGameManager,         Concrete, Audio)   // audio
KELTO_CLASS( 12, ParticleAnimator,           Component,                 Concrete, Particles) // particles
KELTO_CLASS( 13, InputManager,               GlobalGameManager,         Concrete, PlayerManagers) // player runtime
KELTO_CLASS( 15, EllipsoidParticleEmitter,   ParticleEmitter,           Concrete, Particles) // particles
KELTO_CLASS( 18, EditorExtension,            Object,                    Concrete, Objects) // object model
KELTO_CLASS( 19, Physics2DSettings,          GlobalGameManager,         Concrete, Pending) // 2D physics
KELTO_CLASS( 20, Camera,                     Behaviour,                 Concrete, Rendering) // rendering
KELTO_CLASS( 21, Material,                   NamedObject,               Concrete, Shaders) // shaders and materials
KELTO_CLASS( 23, MeshRenderer,               Renderer,                  Concrete, MeshRendering) // meshes and skinning
KELTO_CLASS( 25, Renderer,                   Component,                 Abstract, Rendering) // rendering
KELTO_CLASS( 26, ParticleRenderer,           Renderer,                  Concrete, Particles) // particles
KELTO_CLASS( 27, Texture,                    NamedObject,               Abstract, Textures) // textures
KELTO_CLASS( 28, Texture2D,                  Texture,                   Concrete, Textures) // textures
KELTO_CLASS( 29, SceneSettings,              LevelGameManager,          Concrete, Rendering) // rendering
KELTO_CLASS( 30, GraphicsSettings,           GlobalGameManager,         Concrete, Rendering) // rendering
KELTO_CLASS( 33, MeshFilter,                 Component,                 Concrete, MeshRendering) // meshes and skinning
KELTO_CLASS( 43, Mesh,                       NamedObject,               Concrete, Meshes) // meshes and skinning
KELTO_CLASS( 47, QualitySettings,            GlobalGameManager,         Concrete, Player) // player runtime
KELTO_CLASS( 48, Shader,                     TextAsset,                 Concrete, Shaders) // shaders and materials
KELTO_CLASS( 49, TextAsset,                  NamedObject,               Concrete, Scripting) // scripting
KELTO_CLASS( 50, Rigidbody2D,                Component,                 Concrete, Pending) // 2D physics
KELTO_CLASS( 53, Collider2D,                 Behaviour,                 Abstract, Pending) // 2D physics
KELTO_CLASS( 54, Rigidbody,                  Component,                 Concrete, Physics) // 3D physics
KELTO_CLASS( 55, PhysicsManager,             GlobalGameManager,         Concrete, Physics) // 3D physics
KELTO_CLASS( 56, Collider,                   Component,                 Abstract, Physics) // 3D physics
KELTO_CLASS( 57, Joint,                      Component,                 Abstract, Physics) // 3D physics
KELTO_CLASS( 58, CircleCollider2D,           Collider2D,                Concrete, Pending) // 2D physics
KELTO_CLASS( 59, HingeJoint,                 Joint,                     Concrete, Physics) // 3D physics
KELTO_CLASS( 60, PolygonCollider2D,          PolygonColliderBase2D,     Concrete, Pending) // 2D physics
KELTO_CLASS( 61, BoxCollider2D,              Collider2D,                Concrete, Pending) // 2D physics
KELTO_CLASS( 62, PhysicsMaterial2D,          NamedObject,               Concrete, Pending) // 2D physics
KELTO_CLASS( 64, MeshCollider,               Collider,                  Concrete, Physics) // 3D physics
KELTO_CLASS( 65, BoxCollider,                Collider,                  Concrete, Physics) // 3D physics
KELTO_CLASS( 68, EdgeCollider2D,             Collider2D,                Concrete, Pending) // 2D physics
KELTO_CLASS( 69, PolygonColliderBase2D,      Collider2D,                Abstract, Pending) // 2D physics
KELTO_CLASS( 74, AnimationClip,              Motion,                    Concrete, Animation) // animation
KELTO_CLASS( 75, ConstantForce,              Behaviour,                 Concrete, Physics) // 3D physics
KELTO_CLASS( 76, WorldParticleCollider,      Component,                 Concrete, Particles) // particles
KELTO_CLASS( 78, TagManager,                 GlobalGameManager,         Concrete, Objects) // object model
KELTO_CLASS( 81, AudioListener,              AudioBehaviour,            Concrete, Audio)   // audio
KELTO_CLASS( 82, AudioSource,                AudioBehaviour,            Concrete, Audio)   // audio
KELTO_CLASS( 83, AudioClip,                  NamedObject,               Concrete, Audio)   // audio
KELTO_CLASS( 84, RenderTexture,              Texture,                   Concrete, Textures) // textures
KELTO_CLASS( 88, ParticleEmitter,            Component,                 Abstract, Particles) // particles
KELTO_CLASS( 89, Cubemap,                    Texture2D,                 Concrete, Textures) // textures
KELTO_CLASS( 90, Avatar,                     NamedObject,               Concrete, Animation) // animation
KELTO_CLASS( 91, AnimatorController,         RuntimeAnimatorController, Concrete, Animation) // animation
KELTO_CLASS( 92, GUILayer,                   Behaviour,                 Concrete, TextComponents) // fonts, text and GUI
KELTO_CLASS( 93, RuntimeAnimatorController,  NamedObject,               Abstract, Animation) // animation
KELTO_CLASS( 94, ScriptMapper,               GlobalGameManager,         Concrete, Shaders) // shaders and materials
KELTO_CLASS( 95, Animator,                   Behaviour,                 Concrete, Animation) // animation
KELTO_CLASS( 98, DelayedCallManager,         GlobalGameManager,         Concrete, Objects) // object model
KELTO_CLASS(102, TextMesh,                   Component,                 Concrete, TextComponents) // fonts, text and GUI
KELTO_CLASS(104, RenderSettings,             LevelGameManager,          Concrete, Rendering) // rendering
KELTO_CLASS(108, Light,                      Behaviour,                 Concrete, Rendering) // rendering
KELTO_CLASS(111, Animation,                  Behaviour,                 Concrete, Animation) // animation
KELTO_CLASS(114, ScriptBehaviour,            Behaviour,                 Concrete, Scripting) // scripting
KELTO_CLASS(115, ScriptAsset,                TextAsset,                 Concrete, Scripting) // scripting
KELTO_CLASS(116, AotrunManager,              GlobalGameManager,         Concrete, Scripting) // scripting
KELTO_CLASS(117, Texture3D,                  Texture,                   Concrete, Textures) // textures
KELTO_CLASS(124, FlareLayer,                 Behaviour,                 Concrete, Rendering) // rendering
KELTO_CLASS(126, NavMeshLayers,              GlobalGameManager,         Concrete, Pending) // navigation
KELTO_CLASS(127, HaloManager,                LevelGameManager,          Concrete, Rendering) // rendering
KELTO_CLASS(128, Font,                       NamedObject,               Concrete, Text) // fonts, text and GUI
KELTO_CLASS(129, PlayerSettings,             GlobalGameManager,         Concrete, Player) // player runtime
KELTO_CLASS(130, NamedObject,                EditorExtension,           Abstract, Objects) // object model
KELTO_CLASS(131, GUITexture,                 GUIElement,                Concrete, TextComponents) // fonts, text and GUI
KELTO_CLASS(132, GUIText,                    GUIElement,                Concrete, TextComponents) // fonts, text and GUI
KELTO_CLASS(133, GUIElement,                 Behaviour,                 Abstract, TextComponents) // fonts, text and GUI
KELTO_CLASS(134, PhysicMaterial,             NamedObject,               Concrete, Physics) // 3D physics
KELTO_CLASS(135, SphereCollider,             Collider,                  Concrete, Physics) // 3D physics
KELTO_CLASS(136, CapsuleCollider,            Collider,                  Concrete, Physics) // 3D physics
KELTO_CLASS(137, SkinnedMeshRenderer,        Renderer,                  Concrete, MeshRendering) // meshes and skinning
KELTO_CLASS(138, FixedJoint,                 Joint,                     Concrete, Physics) // 3D physics
KELTO_CLASS(140, RaycastCollider,            Collider,                  Concrete, Physics) // 3D physics
KELTO_CLASS(141, BuildSettings,              GlobalGameManager,         Concrete, Serialization) // serialization
KELTO_CLASS(142, AssetBundle,                NamedObject,               Concrete, Serialization) // serialization
KELTO_CLASS(143, CharacterController,        Collider,                  Concrete, Physics) // 3D physics
KELTO_CLASS(144, CharacterJoint,             Joint,                     Concrete, Physics) // 3D physics
KELTO_CLASS(145, SpringJoint,                Joint,                     Concrete, Physics) // 3D physics
KELTO_CLASS(146, WheelCollider,              Collider,                  Concrete, Physics) // 3D physics
KELTO_CLASS(147, ResourceManager,            GlobalGameManager,         Concrete, Player) // player runtime
KELTO_CLASS(149, NetworkManager,             GlobalGameManager,         Concrete, Pending) // networking
KELTO_CLASS(150, PreloadData,                NamedObject,               Concrete, Player) // player runtime
KELTO_CLASS(153, ConfigurableJoint,          Joint,                     Concrete, Physics) // 3D physics
KELTO_CLASS(154, TerrainCollider,            Collider,                  Concrete, Pending) // terrain
KELTO_CLASS(155, MasterServerInterface,      GlobalGameManager,         Concrete, Pending) // networking
KELTO_CLASS(156, TerrainData,                NamedObject,               Concrete, Pending) // terrain
KELTO_CLASS(157, LightmapSettings,           LevelGameManager,          Concrete, Rendering) // rendering
KELTO_CLASS(158, WebCamTexture,              Texture,                   Concrete, Audio)   // audio
KELTO_CLASS(160, InteractiveCloth,           Cloth,                     Concrete, Physics) // 3D physics
KELTO_CLASS(161, ClothRenderer,              Renderer,                  Concrete, Physics) // 3D physics
KELTO_CLASS(163, SkinnedCloth,               Cloth,                     Concrete, Physics) // 3D physics
KELTO_CLASS(164, AudioReverbFilter,          AudioFilter,               Concrete, Audio)   // audio
KELTO_CLASS(165, AudioHighPassFilter,        AudioFilter,               Concrete, Audio)   // audio
KELTO_CLASS(166, AudioChorusFilter,          AudioFilter,               Concrete, Audio)   // audio
KELTO_CLASS(167, AudioReverbZone,            Behaviour,                 Concrete, Audio)   // audio
KELTO_CLASS(168, AudioEchoFilter,            AudioFilter,               Concrete, Audio)   // audio
KELTO_CLASS(169, AudioLowPassFilter,         AudioFilter,               Concrete, Audio)   // audio
KELTO_CLASS(170, AudioDistortionFilter,      AudioFilter,               Concrete, Audio)   // audio
KELTO_CLASS(180, AudioBehaviour,             Behaviour,                 Abstract, Audio)   // audio
KELTO_CLASS(181, AudioFilter,                Behaviour,                 Abstract, Audio)   // audio
KELTO_CLASS(183, Cloth,                      Behaviour,                 Abstract, Physics) // 3D physics
KELTO_CLASS(191, OffMeshLink,                Behaviour,                 Concrete, Pending) // navigation
KELTO_CLASS(193, Tree,                       Component,                 Concrete, Pending) // terrain
KELTO_CLASS(194, NavMesh,                    NamedObject,               Concrete, Pending) // navigation
KELTO_CLASS(195, NavMeshAgent,               Behaviour,                 Concrete, Pending) // navigation
KELTO_CLASS(196, NavMeshSettings,            LevelGameManager,          Concrete, Pending) // navigation
KELTO_CLASS(207, Motion,                     NamedObject,               Abstract, Animation) // animation
KELTO_CLASS(208, NavMeshObstacle,            Behaviour,                 Concrete, Pending) // navigation
KELTO_CLASS(213, Sprite,                     NamedObject,               Concrete, Textures) // textures
KELTO_CLASS(221, AnimatorOverrideController, RuntimeAnimatorController, Concrete, Animation) // animation
KELTO_CLASS(222, CanvasRenderer,             Component,                 Concrete, Pending) // UI
KELTO_CLASS(223, Canvas,                     Behaviour,                 Concrete, Pending) // UI
KELTO_CLASS(224, RectTransform,              Transform,                 Concrete, Pending) // UI
KELTO_CLASS(225, CanvasGroup,                Behaviour,                 Concrete, Pending) // UI
KELTO_CLASS(229, AnchoredJoint2D,            Joint2D,                   Abstract, Pending) // 2D physics
KELTO_CLASS(230, Joint2D,                    Behaviour,                 Abstract, Pending) // 2D physics
KELTO_CLASS(231, SpringJoint2D,              AnchoredJoint2D,           Concrete, Pending) // 2D physics
KELTO_CLASS(232, DistanceJoint2D,            AnchoredJoint2D,           Concrete, Pending) // 2D physics
KELTO_CLASS(233, HingeJoint2D,               AnchoredJoint2D,           Concrete, Pending) // 2D physics
KELTO_CLASS(234, SliderJoint2D,              AnchoredJoint2D,           Concrete, Pending) // 2D physics
KELTO_CLASS(235, WheelJoint2D,               AnchoredJoint2D,           Concrete, Pending) // 2D physics
// Classes of this engine beyond the original content's data format.
KELTO_CLASS(236, FrameLogger,                Behaviour,                 Concrete, Player) // player runtime: the sample scene's logger
KELTO_CLASS(237, LightProbes,                NamedObject,               Concrete, Rendering) // rendering: a level's baked light probe set
KELTO_CLASS(238, GUIButtonProbe,             Behaviour,                 Concrete, IMGUITesting) // tests: a native OnGUI button (test players only)
KELTO_CLASS(240, Flare,                      NamedObject,               Concrete, Rendering) // rendering: a lens-flare asset (texture, layout, elements)
