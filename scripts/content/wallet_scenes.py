#!/usr/bin/env python3
# Writes Content/Game/WalletScenes.json: the offer scene (balance, back and
# watch buttons, the video offer's count label and reward panel) and the
# balance scene, each with its tablet variant. Run from the repository root:
# python3 scripts/content/wallet_scenes.py
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wave_battles import Scene, SHARED, camera_scene  # noqa: E402


def own_material(s, name):
    """A font material of its own: the screens tint the balance label's
    material, which must not tint every other text."""
    i = s.new_id()
    s.add({"id": i, "class": "Material", "fields": {
        "m_Name": name, "m_Shader": {"file": SHARED, "id": 1},
        "m_SavedProperties": {"m_TexEnvs": [[{"name": "_MainTex"}, {"m_Texture": {"file": SHARED, "id": 2},
                                                                      "m_Scale": [1, 1], "m_Offset": [0, 0]}]],
                              "m_Colors": [[{"name": "_Color"}, [1, 1, 1, 1]]]}}})
    return {"id": i}


def screen_common(s, title, size):
    back = s.texture("Screen Backdrop", [40, 60, 100, 255])
    backdrop = s.game_object("Backdrop")
    s.gui_texture("Backdrop", backdrop, back, 0, 0, 2048, 2048, z=1)
    s.gui_text("Screen Title", None, title, 0.5, 0.9, size + 8, anchor=4, z=3)
    s.gui_text("Balance Caption", None, "Coins", 0.78, 0.9, size, anchor=5, z=3)
    balance = s.gui_text("Balance", None, "", 0.8, 0.9, size, anchor=3, z=3)[1]
    s.find(balance["id"])["fields"]["m_Material"] = own_material(s, "Balance Label")
    tint = s.texture("Back Button", [[150, 60, 60, 255], [240, 200, 200, 255]], "panel", 64, 16)
    back_button = s.button("Back", None, tint, "Back", 40, 40, 200, 70, size=size)
    return balance, back_button


def offer_scene(fov, size):
    s = Scene(1)
    camera_scene(s, fov, {"r": 0.2, "g": 0.14, "b": 0.3, "a": 0})
    balance, back_button = screen_common(s, "Free coins", size)
    screen = s.game_object("Offer Screen")
    # The offer's own button: hidden until a video is ready.
    video_tint = s.texture("Video Button", [[60, 150, 80, 255], [230, 240, 230, 255]], "panel", 64, 32)
    video_button = s.button("Video", None, video_tint, "Watch a video", 418, 120, 300, 100, size=size)
    video_object = {"id": s.find(video_button["id"])["fields"]["m_GameObject"]["id"]}
    label = s.gui_text("Offer Label", None, "Videos", 0.5, 0.62, size, anchor=4, z=3)[1]
    panel = s.game_object("Reward Panel", active=False)
    panel_tint = s.texture("Reward Panel", [[200, 160, 60, 255], [40, 30, 20, 255]], "panel", 64, 32)
    panel_texture = s.gui_texture("Reward Panel", panel, panel_tint, 318, 200, 500, 220, z=8)[1]
    reward = s.gui_text("Reward Text", panel, "", 0, 0, size, anchor=4, z=9, px=568, py=330)[1]
    s.gui_text("Reward Close", panel, "OK", 0, 0, size - 4, anchor=4, z=9, px=568, py=250)
    offer = s.script(screen, "Game.VideoAdOffer", {"readyIndicator": video_object, "offerLabel": label,
                                                    "rewardPanel": {"id": panel["go"]},
                                                    "rewardButtonTexture": panel_texture, "rewardText": reward,
                                                    "labelUsesTemplate": True}, enabled=0)
    s.script(screen, "Game.OfferScreen", {"backButtonTexture": back_button, "balanceText": balance,
                                          "videoOffer": offer, "videoButtonTexture": video_button,
                                          "returnSceneName": "Title"})
    return s.objects


def balance_scene(fov, size):
    s = Scene(1)
    camera_scene(s, fov, {"r": 0.14, "g": 0.2, "b": 0.3, "a": 0})
    balance, back_button = screen_common(s, "Your coins", size)
    screen = s.game_object("Balance Screen")
    s.script(screen, "Game.BalanceScreen", {"backButtonTexture": back_button, "balanceText": balance,
                                            "returnSceneName": "Title"})
    return s.objects


def main(out):
    files = [("level36", offer_scene(60, 24)), ("level37", offer_scene(52, 28)),
             ("level48", balance_scene(60, 24)), ("level49", balance_scene(52, 28))]
    with open(out, "w") as f:
        f.write("{ \"files\": [\n")
        for i, (name, objects) in enumerate(files):
            f.write("  { \"name\": %s, \"objects\": [\n" % json.dumps(name))
            f.write(",\n".join("    " + json.dumps(o) for o in objects))
            f.write("\n  ] }%s\n" % ("," if i + 1 < len(files) else ""))
        f.write("] }\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "Content/Game/WalletScenes.json")
