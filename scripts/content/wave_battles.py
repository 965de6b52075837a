#!/usr/bin/env python3
# Writes Content/Game/WaveBattles.json: the mode-B battle in scenes of its own
# (BattleB, BattleB_Tablet) and, under one inactive root, in the eight
# chapters' scenes beside their main-mode battle, a mode switch choosing
# between the two by the game mode; and the mode-C battle added to the bonus
# chapters' scenes (their camera and label come from the chapters'
# template). The switch lists the root objects the other descriptions give
# each chapter scene as the main mode's, so run this again whenever those
# change. Run from the repository root: python3 scripts/content/wave_battles.py
import glob
import json
import os
import sys

SHARED = "sharedassets0.assets"
RES = "resources.assets"
FONT = {"file": SHARED, "id": 4}
FONT_MAT = {"file": SHARED, "id": 3}
WHITE = {"rgba": 4294967295}


class Scene:
    def __init__(self, first_id):
        self.next = first_id
        self.objects = []
        # Added to every GUI element's z: a panel draws over the HUD.
        self.zbase = 0

    def new_id(self):
        i = self.next
        self.next += 1
        return i

    def add(self, obj):
        self.objects.append(obj)
        return obj

    def texture(self, name, rgba, pattern="solid", w=4, h=4):
        i = self.new_id()
        px = {"width": w, "height": h, "format": "RGBA32", "mipmaps": False, "pattern": pattern,
              "colors": [rgba] if pattern == "solid" else rgba}
        if pattern == "panel":
            px["cell"] = 3
        self.add({"id": i, "class": "Texture2D", "pixels": px, "fields": {"m_Name": name}})
        return {"id": i}

    def game_object(self, name, parent=None, active=True, tag=None, layer=None, pos=(0, 0, 0), scale=(1, 1, 1)):
        go, tr = self.new_id(), self.new_id()
        fields = {"m_Name": name, "m_Component": [[4, {"id": tr}]], "m_IsActive": active}
        if tag is not None:
            fields["m_Tag"] = tag
        if layer is not None:
            fields["m_Layer"] = layer
        self.add({"id": go, "class": "GameObject", "fields": fields})
        tfields = {"m_GameObject": {"id": go}, "m_LocalPosition": {"x": pos[0], "y": pos[1], "z": pos[2]},
                   "m_LocalScale": {"x": scale[0], "y": scale[1], "z": scale[2]}}
        if parent is not None:
            tfields["m_Father"] = {"id": parent["tr"]}
            parent_tr = self.find(parent["tr"])
            parent_tr["fields"].setdefault("m_Children", []).append({"id": tr})
        self.add({"id": tr, "class": "Transform", "fields": tfields})
        return {"go": go, "tr": tr}

    def find(self, i):
        for o in self.objects:
            if o["id"] == i:
                return o
        raise KeyError(i)

    def component(self, owner, class_id, obj):
        i = self.new_id()
        obj["id"] = i
        obj.setdefault("fields", {})["m_GameObject"] = {"id": owner["go"]}
        self.find(owner["go"])["fields"]["m_Component"].append([class_id, {"id": i}])
        self.add(obj)
        return {"id": i}

    def script(self, owner, name, fields, enabled=1):
        f = dict(fields)
        f["m_Enabled"] = enabled
        return self.component(owner, 114, {"script": name, "fields": f})

    def gui_texture(self, name, parent, tex, x, y, w, h, z=5, active=True):
        o = self.game_object(name, parent, active=active, pos=(0, 0, z + self.zbase), scale=(0, 0, 1))
        ref = self.component(o, 131, {"class": "GUITexture", "fields": {
            "m_Enabled": 1, "m_Texture": tex, "m_Color": {"r": 0.5, "g": 0.5, "b": 0.5, "a": 0.5},
            "m_PixelInset": {"x": x, "y": y, "width": w, "height": h}}})
        return o, ref

    def gui_text(self, name, parent, text, x, y, size=22, anchor=0, z=8, px=0, py=0):
        o = self.game_object(name, parent, pos=(x, y, z + self.zbase))
        ref = self.component(o, 132, {"class": "GUIText", "fields": {
            "m_Enabled": 1, "m_Text": text, "m_Anchor": anchor, "m_Alignment": 0, "m_LineSpacing": 1,
            "m_TabSize": 4, "m_Font": FONT, "m_Material": FONT_MAT, "m_FontSize": size, "m_Color": WHITE,
            "m_PixelOffset": {"x": px, "y": py}}})
        return o, ref

    def button(self, name, parent, tex, label, x, y, w, h, size=22, z=6):
        o, ref = self.gui_texture(name, parent, tex, x, y, w, h, z)
        self.gui_text(name + " Label", o, label, 0, 0, size, anchor=4, z=z + 1, px=x + w / 2, py=y + h / 2)
        return ref


def player_hud(s, colours):
    """The player controller's HUD (its buttons, ammo, message, weapon
    pictures, reload gauge); returns the PlayerController's fields."""
    hud = s.game_object("Player HUD")
    fire = s.texture("Fire Button", [[200, 50, 40, 255], [250, 220, 200, 255]], "panel", 32, 32)
    small = s.texture("HUD Button", [[60, 140, 200, 255], [220, 240, 250, 255]], "panel", 32, 32)
    pad = s.texture("Aim Pad", colours["pad"])
    spots = [("Fire Button", fire, 940, 40, 150, 150), ("Reload Button", small, 800, 40, 110, 110),
             ("Weapon A Icon", small, 30, 520, 110, 70), ("Weapon B Icon", small, 150, 520, 110, 70),
             ("Special Button", small, 980, 380, 100, 100)]
    buttons = [s.gui_texture(n, hud, t, x, y, w, h)[1] for (n, t, x, y, w, h) in spots]
    guide = s.gui_texture("Aim Pad", hud, pad, 0, 0, 200, 200, z=4)[1]
    pictures = []
    for i in range(3):
        o, p = s.gui_texture("Weapon Picture %d" % i, hud, None, 0, 0, 200, 200, z=3, active=True)
        s.find(p["id"])["fields"].pop("m_Texture")
        s.find(p["id"])["fields"]["m_Enabled"] = 0
        # The shot's ray leaves through the picture's pivot (its centre).
        s.script(o, "Game.GuiElementLayout", {"fit": 1, "extraScale": 1, "pivotX": 100, "pivotY": 100}, enabled=0)
        pictures.append(p)
    message_image = s.gui_texture("Message Picture", hud, None, 330, 480, 300, 40, z=7)[1]
    s.find(message_image["id"])["fields"].pop("m_Texture")
    ammo = [s.gui_text("Ammo %d" % i, hud, "", x, 0.8, anchor=4)[1] for i, x in enumerate((0.07, 0.2, 0.92))]
    message = s.gui_text("Message", hud, "", 0.5, 0.72, anchor=4)[1]
    gauge = s.game_object("Reload Gauge", hud, pos=(0, 2.6, 0), scale=(3, 0.3, 0.1))
    s.script(gauge, "Game.SpriteSheetAnimator", {"columns": 1, "rows": 1})
    return {"sensitivityGuide": guide, "hudButtons": buttons, "ammoTexts": ammo, "reloadIndicator": {"id": gauge["go"]},
            "messageText": message, "messageImage": message_image, "weaponImages": pictures}


def hud_texts(s, phone):
    """The battle controller's HUD texts along the top edge."""
    names = ["waveRemainingText", "shotsText", "hitsText", "killsText", "accuracyText", "aliveText",
             "waveNumberText", "destroyedText", "quotaText"]
    root = s.game_object("Battle Texts")
    out = {}
    for i, n in enumerate(names):
        x = 0.02 + 0.108 * i
        out[n] = s.gui_text(n[0].upper() + n[1:-4], root, "", x, 0.97, 18 if phone else 20)[1]
    return out


def result_screen(s, mode, controller_go, side_go, notice_go):
    """The result screen of mode B or C: five buttons, the rows, rewards,
    stars, label pictures and the task mark; hidden by its controller."""
    root = s.game_object("Stage Result Screen", tag=20001)
    back = s.texture("Result Backdrop", [30, 40, 70, 255])
    s.gui_texture("Result Backdrop", root, back, 0, 0, 2048, 2048, z=4)
    tint = s.texture("Result Button", [[60, 110, 170, 255], [230, 230, 240, 255]], "panel", 32, 32)
    labels = ["Retry", "Stages", "Loadout", "Back", "Next"]
    spots = [(80, 60), (300, 60), (520, 60), (740, 60), (960, 60)]
    # The next-stage button's label is its caption: the next stage's label,
    # empty (with the face switched off) when there is none.
    buttons = [s.button("Result " + labels[i], root, tint, labels[i], x, y, 150, 60)
               for i, (x, y) in enumerate(spots[:4])]
    x, y = spots[4]
    buttons.append(s.gui_texture("Result Next", root, tint, x, y, 150, 60, z=6)[1])
    caption = s.gui_text("Next Stage Caption", root, "", 0, 0, 22, anchor=4, z=7, px=x + 75, py=y + 30)[1]
    header = s.gui_text("Result Header", root, "", 0.3, 0.93, 30)[1]
    row_labels = ["Kills", "Accuracy", "Rounds", "Total", "Best"]
    # The rows lie by pixel offset alone: the screen places a value (and the
    # bonus icon) after the right edge of what precedes it, which it takes
    # as that element's pixel offset or inset plus its width.
    def row_text(name, text, x, row):
        return s.gui_text(name, root, text, 0, 0, 22, px=x, py=512 - 51.2 * row)[1]
    label_texts = [row_text("Row Label %d" % i, t, 114, i) for i, t in enumerate(row_labels)]
    value_texts = [row_text("Row Value %d" % i, "", 400, i) for i in range(4)]
    # Points of the rows and their total beside the rows, the best score
    # beside its label picture (the sixth), the currency base and its sum
    # with the star bonus on the row below.
    reward_rows = [0, 1, 2, 3, 5, 6, 6]
    reward_texts = [row_text("Reward %d" % i, "", 704, row) for i, row in enumerate(reward_rows)]
    star = s.texture("Result Star", [240, 200, 60, 255])
    # Three star marks, then the bonus icon on the currency row (the screen
    # moves it after the currency base).
    stars = [s.gui_texture("Star %d" % i, root, star, 760 + 50 * i, 440, 40, 40, z=6)[1] for i in range(3)]
    stars.append(s.gui_texture("Star 3", root, star, 760, 512 - 51.2 * 6 - 26, 26, 26, z=6)[1])
    label_pic = s.texture("Row Label Picture", [180, 180, 200, 255])
    label_images = [s.gui_texture("Row Label Picture %d" % i, root, label_pic, 110, 500 - 50 * i, 120, 30, z=6)[1]
                    for i in range(7)]
    mark = s.texture("Task Mark", [230, 60, 60, 255])
    task = [s.gui_texture("Task Mark", root, mark, 280, 110, 20, 20, z=7)[1]]
    script = "Game.StageSelectScreenB" if mode == 1 else "Game.StageSelectScreenC"
    s.script(root, script, {"buttonTextures": buttons, "nextStageCaption": caption, "headerText": header,
                            "rowLabelTexts": label_texts, "rowValueTexts": value_texts, "rewardTexts": reward_texts,
                            "starMarks": stars, "rowLabelImages": label_images, "taskMarks": task,
                            "controllerObject": {"id": controller_go}, "sidePanelObject": {"id": side_go},
                            "noticePanelObject": {"id": notice_go}})
    return root


def shop_row(s, parent, index, y, frame, icon, screen_ref):
    """One upgrade row (a ShopItemButton) at height y."""
    row = s.game_object("Loadout Row %d" % index, parent)
    highlight = s.gui_texture("Highlight", row, frame, 80, y, 620, 120, z=6)[1]
    icon_ref = s.gui_texture("Icon", row, icon, 100, y + 20, 80, 80, z=7)[1]
    name_image = s.gui_texture("Name Image", row, icon, 200, y + 75, 240, 30, z=7)[1]
    texts = {}
    for key, x, dy, size in (("nameText", 200, 95, 20), ("detailText", 200, 55, 16), ("levelText", 500, 95, 22),
                             ("limitText", 560, 95, 22), ("priceText", 500, 40, 20)):
        texts[key] = s.gui_text(key, row, "", 0, 0, size, z=7, px=x, py=y + dy)[1]
    fields = {"iconTexture": icon_ref, "buttonTexture": highlight, "nameImage": name_image}
    fields.update(texts)
    if screen_ref:
        fields["shopScreen"] = screen_ref
    s.script(row, "Game.ShopItemButton", fields)
    return row


def loadout_panel(s, mode, controller_go, screen_go):
    """Mode B's side panel or mode C's next-stage panel: upgrade rows, the
    balance, the next stage's label, back and next-stage buttons."""
    root = s.game_object("Loadout Panel", active=False)
    back = s.texture("Loadout Backdrop", [70, 30, 90, 255])
    s.gui_texture("Loadout Backdrop", root, back, 0, 0, 2048, 2048, z=5)
    frame = s.texture("Loadout Row Frame", [60, 90, 140, 255])
    icon = s.texture("Loadout Row Icon", [200, 200, 200, 255])
    rows = 4 if mode == 1 else 3
    row_objects = [{"id": shop_row(s, root, i, 470 - 140 * i, frame, icon, None)["go"]} for i in range(rows)]
    back_tex = s.gui_texture("Loadout Back", root, s.texture("Loadout Back", [150, 60, 50, 255]), 760, 420, 200, 80)[1]
    next_tex = s.gui_texture("Loadout Next", root, s.texture("Loadout Next", [60, 150, 70, 255]), 760, 240, 200, 80)[1]
    label = s.gui_text("Next Stage Label", root, "", 0.7, 0.3, 22)[1]
    balance = s.gui_text("Balance", root, "", 0.7, 0.9, 24)[1]
    if mode == 1:
        s.script(root, "Game.SidePanelB", {"slotObjects": row_objects, "backButtonTexture": back_tex,
                                           "nextButtonTexture": next_tex, "nextStageLabel": label,
                                           "balanceText": balance, "battleObject": {"id": controller_go},
                                           "resultScreenObject": {"id": screen_go}})
    else:
        s.script(root, "Game.NextStagePanelC", {"rowObjects": row_objects, "backTexture": back_tex,
                                                "nextTexture": next_tex, "nextStageText": label,
                                                "balanceText": balance, "controllerObject": {"id": controller_go},
                                                "stageScreenObject": {"id": screen_go}})
    return root


def notice_panel(s):
    """The chapter notice popup (MenuPanelA)."""
    root = s.game_object("Chapter Notice", active=False)
    back = s.texture("Notice Backdrop", [20, 60, 50, 255])
    s.gui_texture("Notice Backdrop", root, back, 200, 100, 736, 440, z=8)
    card = s.gui_texture("Notice Card", root, back, 260, 220, 256, 256, z=9)[1]
    title = s.gui_text("Notice Mode", root, "", 0.5, 0.75, 26, z=10)[1]
    chapter = s.gui_text("Notice Chapter", root, "", 0.5, 0.6, 24, z=10)[1]
    title_image = s.gui_texture("Notice Mode Picture", root, back, 540, 400, 300, 40, z=9)[1]
    chapter_image = s.gui_texture("Notice Chapter Picture", root, back, 540, 340, 300, 40, z=9)[1]
    close = s.button("Notice Close", root, s.texture("Notice Close", [150, 60, 50, 255]), "Close", 700, 130, 180, 60,
                     z=9)
    s.script(root, "Game.MenuPanelA", {"cardImage": card, "modeTitleText": title, "chapterText": chapter,
                                       "modeTitleImage": title_image, "chapterImage": chapter_image,
                                       "closeTexture": close})
    return root


def options_panel(s):
    """The options panel the pause twin opens (owner modes 2 and 3): tabs,
    close and cancel; page 0 the control set and its slider, page 1 the
    volumes, the four-way choice and the quality. Hidden until opened."""
    root = s.game_object("Options Panel", active=False)
    back = s.texture("Options Backdrop", [30, 30, 50, 255])
    s.gui_texture("Options Backdrop", root, back, 168, 40, 800, 560, z=10)
    tint = s.texture("Options Button", [[90, 120, 90, 255], [230, 240, 230, 255]], "panel", 32, 32)
    bar = s.texture("Options Slider Bar", [120, 120, 120, 255])
    knob = s.texture("Options Slider Knob", [230, 230, 230, 255])
    title_images = [s.texture("Options Title %d" % i, [60 + 60 * i, 60, 120, 255]) for i in range(2)]
    menu = [s.button("Options " + n, root, tint, n, x, 520, 160, 50, z=11)
            for n, x in (("Controls", 200), ("Sound", 380), ("Close", 620), ("Cancel", 790))]
    title = s.gui_texture("Options Title", root, title_images[0], 400, 460, 336, 40, z=11)[1]
    page0 = s.game_object("Options Page 0", root)
    page1 = s.game_object("Options Page 1", root)
    options = [s.button("Options Set %d" % i, page0, tint, ("Drag", "Pad")[i], 300 + 300 * i, 380, 200, 50, z=11)
               for i in range(2)]
    set_marks = [s.gui_texture("Options Set Mark %d" % i, page0, knob, 280 + 300 * i, 395, 16, 16, z=12)[1]
                 for i in range(2)]
    control_bar = s.gui_texture("Options Control Bar", page0, bar, 474, 280, 300, 12, z=11)[1]
    control_knob = s.gui_texture("Options Control Knob", page0, knob, 610, 266, 24, 40, z=12)[1]
    options += [s.button("Options Way %d" % i, page1, tint, "%d" % (i + 1), 250 + 160 * i, 300, 140, 50, z=11)
                for i in range(4)]
    volume_bars = [s.gui_texture("Options Volume Bar %d" % i, page1, bar, 474, 440 - 60 * i, 300, 12, z=11)[1]
                   for i in range(2)]
    volume_knobs = [s.gui_texture("Options Volume Knob %d" % i, page1, knob, 610, 426 - 60 * i, 24, 40, z=12)[1]
                    for i in range(2)]
    quality = [s.button("Options Quality %d" % i, page1, tint, ("Fast", "Fine")[i], 350 + 240 * i, 150, 200, 50,
                        z=11) for i in range(2)]
    debug = s.script(root, "Game.EmptyEventHandler", {})
    s.script(root, "Game.OptionsPanel", {
        "menuButtonTextures": menu, "optionButtonTextures": options, "qualityButtonTextures": quality,
        "optionSet0Element": set_marks[0], "optionSet1Element": set_marks[1],
        "controlSliderBars": [control_bar], "controlSliderKnobs": [control_knob],
        "volumeSliderBars": volume_bars, "volumeSliderKnobs": volume_knobs,
        "page0Root": {"id": page0["go"]}, "page1Root": {"id": page1["go"]}, "pageTitleTexture": title,
        "pageTitleImages": title_images, "debugGuiBehaviour": debug})
    return root


def pause_panel(s, mode, controller_go):
    """The pause twin: resume, options, retire; the options panel it opens."""
    s.zbase += 10
    options = options_panel(s)
    s.zbase -= 10
    root = s.game_object("Pause Panel")
    back = s.texture("Pause Backdrop", [40, 40, 40, 255])
    s.gui_texture("Pause Backdrop", root, back, 368, 120, 400, 400, z=8)
    tint = s.texture("Pause Button", [[90, 90, 160, 255], [230, 230, 240, 255]], "panel", 32, 32)
    buttons = [s.button("Pause " + t, root, tint, t, 418, 400 - 110 * i, 300, 80, z=9)
               for i, t in enumerate(("Resume", "Options", "Retire"))]
    script = "Game.PanelTwinA" if mode == 1 else "Game.PanelTwinB"
    s.script(root, script, {"buttonTextures": buttons, "controllerObject": {"id": controller_go},
                            "hudObject": {"id": options["go"]}})
    return root


def shelf(s):
    """Mode B's stand: a block whose top the towers are put on. Only what is
    knocked off it reaches the floor; it is scenery, so a shot passes it."""
    stand = s.game_object("Target Shelf", pos=(0, SHELF_TOP - 1.5, SHELF_Z), scale=(12, 3, 1.6), layer=16)
    s.component(stand, 65, {"class": "BoxCollider", "fields": {"m_Enabled": True}})
    wood = s.texture("Target Shelf", [[96, 70, 48, 255], [82, 60, 40, 255]], "checkerboard", 16, 16)
    s.find(wood["id"])["pixels"]["cell"] = 4
    material = s.new_id()
    s.add({"id": material, "class": "Material", "fields": {"m_Name": "Target Shelf", "m_Shader": {"file": RES, "id": 61750},
           "m_SavedProperties": {"m_TexEnvs": [[{"name": "_MainTex"}, {"m_Texture": wood, "m_Scale": [6, 2],
                                                                          "m_Offset": [0, 0]}]]}}})
    s.component(stand, 33, {"class": "MeshFilter", "fields": {"m_Mesh": {"file": RES, "id": 61751}}})
    s.component(stand, 23, {"class": "MeshRenderer", "fields": {"m_Enabled": 1, "m_Materials": [{"id": material}]}})


# Mode B's shelf: its top face and depth; the towers' spawn points on it,
# one tower each a wave, so no tower is put into another.
SHELF_TOP = 0.0
SHELF_Z = 8
TOWER_XS = (-4.5, -1.5, 1.5, 4.5)


def arena(s, mode):
    """The field: light, floor that takes the targets, spawners."""
    light = s.game_object("Battle Light")
    s.find(light["tr"])["fields"]["m_LocalRotation"] = {"x": 0.3535534, "y": 0.3535534, "z": -0.1464466,
                                                        "w": 0.8535534}
    s.component(light, 108, {"class": "Light", "fields": {"m_Enabled": 1, "m_Type": 1, "m_Intensity": 0.7,
                                                           "m_Color": {"r": 1, "g": 0.95, "b": 0.85, "a": 1}}})
    # Mode B's floor lies below the shelf: a crate on it was knocked down.
    floor_y = -3.5 if mode == 1 else -1.5
    floor = s.game_object("Target Floor", pos=(0, floor_y, 12), scale=(40, 1, 30), layer=16)
    s.component(floor, 65, {"class": "BoxCollider", "fields": {"m_Enabled": True}})
    ground = s.texture("Battle Ground", [[110, 130, 90, 255], [90, 110, 75, 255]], "checkerboard", 64, 64)
    s.find(ground["id"])["pixels"]["cell"] = 16
    material = s.new_id()
    s.add({"id": material, "class": "Material", "fields": {"m_Name": "Battle Ground", "m_Shader": {"file": RES, "id": 61750},
           "m_SavedProperties": {"m_TexEnvs": [[{"name": "_MainTex"}, {"m_Texture": ground, "m_Scale": [8, 6],
                                                                          "m_Offset": [0, 0]}]]}}})
    s.component(floor, 33, {"class": "MeshFilter", "fields": {"m_Mesh": {"file": RES, "id": 61751}}})
    s.component(floor, 23, {"class": "MeshRenderer", "fields": {"m_Enabled": 1, "m_Materials": [{"id": material}]}})
    spawn_root = s.game_object("Spawners")
    if mode == 1:
        # Whatever a shot knocks off the shelf lands here and counts as hit;
        # a crate left standing counts as missed when its time is up.
        s.script(floor, "Game.TargetCatcher", {"mode": 1, "destroyDelay": 0.5})
        for i, x in enumerate(TOWER_XS):
            # The lowest crate's centre, just clear of the shelf's top.
            sp = s.game_object("Interval Spawner %d" % i, spawn_root, pos=(x, SHELF_TOP + 0.52, SHELF_Z))
            s.script(sp, "Game.IntervalSpawner", {
                "prefabs": [{"file": RES, "id": 61770}], "waveTime": 3,
                "entries": [{"prefabIndices": [0], "interval": 0.6, "animationSpeed": 1},
                            {"prefabIndices": [0], "interval": 0.4, "animationSpeed": 1.2}]})
    else:
        s.script(floor, "Game.CatchZone", {})
        for i, x in enumerate((-4, 4)):
            sp = s.game_object("Launch Spawner %d" % i, spawn_root, pos=(x, 0.5, 8))
            # Launch times, offsets and jitter are drawn at random; with a
            # zero duration, spread and jitter every run flies alike.
            s.script(sp, "Game.LaunchSpawner", {
                "prefabs": [{"file": RES, "id": 61950}], "waveTime": 3, "forceMode": 2, "rowSpacing": 0.8,
                "spreadX": 0, "forceJitterY": 0, "forceJitterX": 0, "centreBand": 1,
                "entries": [{"prefabIndices": [0, 0, 0], "duration": 0, "forceX": -0.3 * x / 4, "forceY": 3.5,
                             "forceZ": 1},
                            {"prefabIndices": [0, 0], "duration": 0, "forceX": -0.3 * x / 4, "forceY": 4,
                             "forceZ": 1}]})
    return spawn_root


def battle(mode, first_id, phone):
    s = Scene(first_id)
    spawn_root = arena(s, mode)
    player_fields = player_hud(s, {"pad": [80, 80, 90, 255]})
    # The shots meet the targets' layer: the knock-down crates' solid one
    # (mode B), where a hit counts as one, and the flying targets' reactive
    # one, where a hit reaches their hit hook.
    player_fields["shotLayerMask"] = 1 << 19 if mode == 1 else 1 << 15
    texts = hud_texts(s, phone)
    anchor = s.game_object("Banner Anchor", pos=(0.5, 0.6, 0))
    pause_tex = s.texture("Pause Button", [[120, 120, 130, 255], [240, 240, 240, 255]], "panel", 32, 32)
    pause_root = s.game_object("Pause Button")
    pause_button = s.button("Pause Button", pause_root, pause_tex, "II", 528, 510, 80, 80)
    controller = s.game_object("Player", tag=6)
    s.zbase = 40
    notice = notice_panel(s)
    s.zbase = 20
    screen = result_screen(s, mode, controller["go"], 0, notice["go"])
    s.zbase = 30
    side = loadout_panel(s, mode, controller["go"], screen["go"])
    screen_script = [o for o in s.objects if o.get("script", "").startswith("Game.StageSelectScreen")][0]
    screen_script["fields"]["sidePanelObject"] = {"id": side["go"]}
    s.zbase = 20
    pause = pause_panel(s, mode, controller["go"])
    s.zbase = 0
    s.script(controller, "Game.PlayerController", player_fields)
    fields = dict(texts)
    fields.update({"pausePanelObject": {"id": pause["go"]}, "resultPanelObject": {"id": screen["go"]},
                   "buttonTextures": [pause_button], "spawnRoot": {"id": spawn_root["go"]},
                   "bannerAnchor": {"id": anchor["tr"]},
                   "bannerPrefabs": [{"file": RES, "id": i} for i in (63200, 63230, 63220, 63210, 63240)],
                   "killQuota": 10, "waveInterval": 1, "resultDelay": 3})
    if mode == 1:
        # One tower from each spawner a wave.
        fields["waveSizes"] = [len(TOWER_XS), len(TOWER_XS)]
        s.script(controller, "Game.BattleControllerModeB", fields)
    else:
        popup = s.game_object("Score Popup", layer=11)
        s.component(popup, 23, {"class": "MeshRenderer", "fields": {"m_Enabled": 1,
                                                                    "m_Materials": [{"file": RES, "id": 39}]}})
        text_mesh = s.component(popup, 102, {"class": "TextMesh", "fields": {
            "m_Text": "", "m_Font": {"file": RES, "id": 40}, "m_CharacterSize": 0.05, "m_Anchor": 4, "m_FontSize": 0}})
        fields.update({"scorePopupTemplate": text_mesh, "pointsPerKill": 100})
        s.script(controller, "Game.BattleControllerModeC", fields)
    s.script(controller, "Game.ImpactEffects", {"useMarks": False})
    if mode == 1:
        # Last, so the rest of the scene keeps its ids.
        shelf(s)
    return s.objects


def camera_scene(s, fov, colour):
    s.add({"id": s.new_id(), "class": "RenderSettings", "fields": {"m_AmbientLight": {"r": 0.35, "g": 0.35, "b": 0.4,
                                                                                        "a": 1}}})
    cam = s.game_object("Main Camera", tag=5, pos=(0, 1, -4))
    s.component(cam, 20, {"class": "Camera", "fields": {"m_Enabled": 1, "m_ClearFlags": 2, "m_BackGroundColor": colour,
                                                        "m_RenderingPath": 1, "field of view": fov,
                                                        "near clip plane": 0.3, "far clip plane": 200}})
    s.component(cam, 92, {"class": "GUILayer", "fields": {"m_Enabled": 1}})
    s.component(cam, 81, {"class": "AudioListener", "fields": {"m_Enabled": 1}})


def rooted(objects, root):
    """Makes every top-level object of objects a child of root."""
    s = Scene(0)
    s.objects = objects
    root_tr = s.find(root["tr"])
    for o in objects:
        if o.get("class") == "Transform" and "m_Father" not in o["fields"] and o is not root_tr:
            o["fields"]["m_Father"] = {"id": root["tr"]}
            root_tr["fields"].setdefault("m_Children", []).append({"id": o["id"]})
    return objects


def chapter_battle_b(phone):
    """The mode-B battle under the inactive root "Second Mode Battle", with a
    camera of its own, for the chapter scenes."""
    s = Scene(40000)
    root = s.game_object("Second Mode Battle", active=False)
    cam = s.game_object("Second Mode Camera", root, tag=5, pos=(0, 1, -4))
    s.component(cam, 20, {"class": "Camera", "fields": {
        "m_Enabled": 1, "m_ClearFlags": 2, "m_BackGroundColor": {"r": 0.25, "g": 0.32, "b": 0.22, "a": 0},
        "m_RenderingPath": 1, "field of view": 60 if phone else 52, "near clip plane": 0.3, "far clip plane": 200}})
    s.component(cam, 92, {"class": "GUILayer", "fields": {"m_Enabled": 1}})
    s.component(cam, 81, {"class": "AudioListener", "fields": {"m_Enabled": 1}})
    objects = rooted(s.objects + battle(1, s.next, phone), root)
    switch = [
        {"id": 2, "class": "GameObject", "fields": {"m_Name": "Battle Mode Switch",
                                                    "m_Component": [[4, {"id": 3}], [114, {"id": 4}]],
                                                    "m_IsActive": True}},
        {"id": 3, "class": "Transform", "fields": {"m_GameObject": {"id": 2}}},
        {"id": 4, "script": "Game.BattleModeSwitch", "fields": {"m_GameObject": {"id": 2}, "m_Enabled": 1,
                                                                "modeObjects": "${modeObjects}",
                                                                "objectModes": "${objectModes}"}}]
    return switch + objects, root["go"]


def scene_roots(content, files):
    """The active root game objects each of the level files gets from the
    content's other descriptions (their files and file templates), by file.
    Inactive ones stay out: the switch would wake them."""
    roots = {f: [] for f in files}
    for path in sorted(glob.glob(os.path.join(content, "*.json"))):
        if os.path.basename(path) in ("WaveBattles.json", "Manifest.json"):
            continue
        with open(path) as f:
            doc = json.load(f)
        if not isinstance(doc, dict):
            continue
        made = [(file["name"], file["objects"]) for file in doc.get("files", []) if file.get("name") in roots]
        for t in doc.get("fileTemplates", []):
            for instance in t["instances"]:
                if instance.get("file") in roots:
                    made += [(instance["file"], file["objects"]) for file in t["files"]]
        for name, objects in made:
            active = {o["id"] for o in objects if o.get("class") == "GameObject" and o["fields"].get("m_IsActive", True)}
            for o in objects:
                owner = o.get("fields", {}).get("m_GameObject", {}).get("id")
                if o.get("class") == "Transform" and "m_Father" not in o["fields"] and owner in active:
                    roots[name].append(owner)
    return roots


CHAPTERS = [("Chapter%d" % (c + 1), "level%d" % (2 + 2 * c)) for c in range(8)]


def main(out):
    # Mode B: scenes of their own.
    mode_b = []
    for name, level, fov, phone in (("BattleB", "level46", 60, True), ("BattleB_Tablet", "level47", 52, False)):
        s = Scene(1)
        camera_scene(s, fov, {"r": 0.25, "g": 0.32, "b": 0.22, "a": 0})
        objects = s.objects + battle(1, s.next, phone)
        mode_b.append({"name": level, "objects": objects})
    # Mode C: added to the bonus chapters' scenes (their camera and label
    # come from the chapters' template).
    mode_c_phone = battle(2, 18000, True)
    mode_c_tablet = battle(2, 18000, False)
    # Mode B in the chapters' scenes: the same eight scenes serve modes 0
    # and 1, and the switch keeps one mode's battle.
    content = os.path.dirname(os.path.abspath(out))
    chapter_files = [f for _, f in CHAPTERS] + ["level%d" % (3 + 2 * c) for c in range(8)]
    main_roots = scene_roots(content, chapter_files)
    chapter_templates = []
    for phone in (True, False):
        objects, root = chapter_battle_b(phone)
        instances = []
        for name, file in CHAPTERS:
            if not phone:
                name, file = name + "_Tablet", "level%d" % (int(file[5:]) + 1)
            listed = main_roots[file] + [root]
            instances.append({"name": name, "file": file, "modeObjects": [{"id": i} for i in listed],
                              "objectModes": [0] * (len(listed) - 1) + [1]})
        chapter_templates.append({"files": [{"name": "${file}", "objects": objects}], "instances": instances})
    doc = {"files": mode_b, "fileTemplates": chapter_templates + [
        {"files": [{"name": "${file}", "objects": mode_c_phone}],
         "instances": [{"name": "ChapterB1", "file": "level18"}, {"name": "ChapterB2", "file": "level20"}]},
        {"files": [{"name": "${file}", "objects": mode_c_tablet}],
         "instances": [{"name": "ChapterB1_Tablet", "file": "level19"}, {"name": "ChapterB2_Tablet", "file": "level21"}]}]}
    with open(out, "w") as f:
        f.write("{ \"files\": [\n")
        for i, file in enumerate(doc["files"]):
            f.write("  { \"name\": %s, \"objects\": [\n" % json.dumps(file["name"]))
            f.write(",\n".join("    " + json.dumps(o) for o in file["objects"]))
            f.write("\n  ] }%s\n" % ("," if i + 1 < len(doc["files"]) else ""))
        f.write("], \"fileTemplates\": [\n")
        for i, t in enumerate(doc["fileTemplates"]):
            f.write("  { \"files\": [{ \"name\": \"${file}\", \"objects\": [\n")
            f.write(",\n".join("    " + json.dumps(o) for o in t["files"][0]["objects"]))
            f.write("\n  ] }],\n  \"instances\": %s }%s\n" % (json.dumps(t["instances"]),
                                                           "," if i + 1 < len(doc["fileTemplates"]) else ""))
        f.write("] }\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "Content/Game/WaveBattles.json")
