/*
 * Builds the level select, credits, cut-scene and loading scenes by spawning entities of fixed
 * kinds and filling in their components. Cut-scenes and loading scenes come from recipe tables: a
 * scene name is looked up in its table, and the recipe found drives both the function that builds
 * the scene and the one that lists its textures. The two functions of a pair share no record of
 * what was spawned, so a texture or button label written directly into a builder must also be
 * added to its list.
 */
#include "flow_scenes.h"

#include "flow_textures.h"
#include "menu_textures.h"
#include "menus.h"
#include "scene_sounds.h"

#include "components/animation.h"
#include "components/core.h"
#include "components/dialogue.h"
#include "components/hierarchy.h"
#include "components/interface.h"
#include "components/path.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "scripting/menu_button_scripts.h"
#include "scripting/mode_scripts.h"
#include "scripting/pause_menu_scripts.h"

#include <algorithm>
#include <stdexcept>

namespace corvane::authoring
{
    namespace
    {
        using namespace script;

        // Each kind names the components its entities are spawned with; the builders below call
        // Get just for components listed in the kind they spawned.
        const auto prop = Kind<transform, rotation, scale, mesh, name>("Prop");
        const auto toy = Kind<transform, rotation, scale, mesh, name, animator>("Toy");
        const auto lamp = Kind<transform, light, name>("Light");
        const auto caption = Kind<transform, rotation, scale, text, name>("Caption");
        const auto script_holder = Kind<name, entityscript>("Script");
        const auto route = Kind<transform, name, path>("Path");
        // The director has no transform, so the parent-child system leaves its children where
        // they are: the link only lets its script find the camera and the button by name.
        const auto director = Kind<name, parent, entityscript>("Director");
        // Camera and path follower sit on one entity, so moving that entity along the path also
        // moves the point the camera looks at.
        const auto ride_camera = Kind<transform, rotation, name, camera, path_follower, cinematic, child>("Cutscene Camera");
        const auto ride_button = Kind<transform, rotation, scale, mesh, name, button, child>("Continue Button");

        constexpr Vector3f full_screen = {1920.0f, 1080.0f, 1.0f};
        constexpr Vector3f menu_button = {400.0f, 100.0f, 1.0f};
        constexpr Vector3f level_button = {800.0f, 100.0f, 1.0f};
        constexpr f32 menu_z = 1.0f;

        // The names the director's script looks its children up by, and how far below its
        // place the continue button waits off the screen: both are known to
        // csharp/Game/CutsceneDirector.cs.
        constexpr const char* camera_name = "Cutscene Camera";
        // Also the label that Labelled and CutsceneTextures make the button's texture names from,
        // so a new name here changes the pictures the scene needs as well.
        constexpr const char* continue_name = "Continue";
        // With the button's place at y = -470 this starts it at -2470, far below the lower edge of
        // the 1080 high frame.
        constexpr f32 continue_drop = 2000.0f;
        // Under the story's band, at its right end, clear of its rim.
        constexpr Vector3f continue_place = {640.0f, -470.0f, 2.0f};

        // Text is measured on the 1920 x 1080 interface frame: a font size of 1920 with a
        // height scale of 1080 / 1920 draws the atlas one pixel to one interface pixel.
        void Caption(world_builder& build, const char* label, const std::string& words, const char* font, Vector3f position, Vector3f colour)
        {
            const u32 entity = build.Spawn(caption);
            build.Get<name>(entity).Name = label;
            build.Get<transform>(entity).Position = position;
            build.Get<scale>(entity).Scale = {1.0f, 0.5625f, 1.0f};
            auto& look = build.Get<text>(entity);
            look.Font = font;
            look.Text = words;
            look.Color = colour;
            look.FontSize = 1920.0f;
        }

        // Spawns an entity that has nothing but a name and a script; the script is given by its
        // class name, not by a guid as the buttons' scripts are.
        void AddScript(world_builder& build, const char* label, const std::string& script_class)
        {
            const u32 entity = build.Spawn(script_holder);
            build.Get<name>(entity).Name = label;
            build.Get<entityscript>(entity).ScriptIDs.push_back({script_class});
        }

        // Completes a scene's texture list: adds the wipe's picture and two textures for each
        // button label, plain and hovered, so four labels bring eight button entries. The result
        // is sorted and free of duplicates, so callers may list a texture as often as they use it.
        std::vector<std::string> WithWipeAndButtons(std::vector<std::string> textures, const std::vector<std::string>& labels)
        {
            textures.emplace_back("MainMenuBackdrop"); // the wipe's picture
            for (const std::string& label : labels)
                for (const bool hovered : {false, true}) textures.push_back(MenuButtonTexture(label, hovered));
            // Sorting has to come first, because std::unique removes only neighbouring duplicates;
            // the two ToyBox entries of the third cut-scene become one this way.
            std::sort(textures.begin(), textures.end());
            textures.erase(std::unique(textures.begin(), textures.end()), textures.end());
            return textures;
        }

        // ---- Cut-scenes ----

        struct set_piece
        {
            const char* label;
            const char* model;
            const char* texture;
            // The centre of the piece, since the still models fill a unit box around the origin.
            // To stand on the floor, whose top is y = 0, a piece needs half its height here: 0.75
            // for a crate 1.5 high.
            Vector3f position;
            // Full extents, used directly as the entity's scale.
            Vector3f size;
            Vector3f rotation{}; // degrees
        };

        struct cutscene_recipe
        {
            const char* scene;
            // Guid of the button script that the continue button runs, and so what decides where
            // the cut-scene leads.
            u64 continue_script;
            std::vector<std::string> story; // two or three lines
            // The toys' centres. They are scaled to 2, so y = 1 puts them on the floor; in the
            // third cut-scene y = 7 puts them on the tower, whose middle block ends at 4.5 + 1.5 =
            // 6.
            Vector3f jump_toy;
            Vector3f push_toy;
            std::vector<set_piece> set;
            // Where the camera's target travels, relative to the set's centre: the first and
            // last points only shape the ends of the curve.
            std::vector<Vector3f> ride;
            f32 azimuth; // the side the camera looks from, degrees
        };

        // The order of this table is the order of CutsceneNames. A new cut-scene needs a recipe
        // here, with at least four ride points and at most three story lines; its set's textures
        // reach CutsceneTextures by themselves.
        const std::vector<cutscene_recipe>& Cutscenes()
        {
            // Made on the first call and kept until the program ends, so the references that
            // CutsceneOf hands out stay valid.
            static const std::vector<cutscene_recipe> recipes = {
                {"Cutscene_First",
                 startlevel1_button_script::typedef_v.guid,
                 {"The playroom lights go out, and two wind-up toys wake up.", "JT the jumper and ST the pusher are far from their toy box.",
                  "To get home, they must cross the playroom floor together."},
                 {-1.2f, 1.0f, 0.0f},
                 {1.2f, 1.0f, 0.0f},
                 {{"Red Block", "SquareBlock_Red", "Block_Red", {-4.0f, 0.75f, -3.0f}, {1.5f, 1.5f, 1.5f}},
                  {"Blue Block", "CylinderBlock_Blue", "Block_Blue", {-5.5f, 0.75f, -1.5f}, {1.5f, 1.5f, 1.5f}},
                  {"Crate", "CardboardBoxWithFlaps", "Crate", {4.5f, 0.75f, -2.5f}, {1.5f, 1.5f, 1.5f}},
                  {"Toy Box", "Container", "ToyBox", {0.0f, 1.5f, -16.0f}, {4.0f, 3.0f, 3.0f}}},
                 {{-9.0f, 2.0f, 6.0f}, {-6.0f, 1.6f, 3.0f}, {-2.0f, 1.2f, 1.0f}, {2.0f, 1.2f, 1.0f}, {5.0f, 1.6f, 0.0f}, {7.0f, 2.0f, -4.0f}},
                 0.0f},
                {"Cutscene_Second",
                 startlevel3_button_script::typedef_v.guid,
                 {"The train set is behind them, and the night goes on.", "Between the toys and home stands the tall block tower.",
                  "Blocks that grow and shrink will help them climb it."},
                 {-1.5f, 1.0f, 2.0f},
                 {1.5f, 1.0f, 2.0f},
                 {{"Tower Base", "SquareBlock_Blue", "Block_Blue", {0.0f, 1.5f, -4.0f}, {3.0f, 3.0f, 3.0f}},
                  {"Tower Middle", "SquareBlock_Green", "Block_Green", {0.0f, 4.5f, -4.0f}, {2.5f, 3.0f, 2.5f}},
                  {"Tower Top", "ConeBlock_Red", "Block_Red", {0.0f, 7.0f, -4.0f}, {2.0f, 2.0f, 2.0f}},
                  {"Bridge", "BridgeBlock_Wood", "Wood", {-4.0f, 0.75f, -1.0f}, {3.0f, 1.5f, 1.0f}},
                  {"Crate", "CardboardBoxWithFlaps", "Crate", {4.0f, 0.75f, 0.0f}, {1.5f, 1.5f, 1.5f}}},
                 {{-8.0f, 1.0f, 5.0f}, {-5.0f, 1.5f, 3.0f}, {-1.0f, 3.0f, 0.0f}, {1.0f, 5.5f, -2.0f}, {0.0f, 7.5f, -4.0f}, {0.0f, 9.0f, -6.0f}},
                 20.0f},
                {"Cutscene_Third",
                 startcutscene_last_button_script::typedef_v.guid,
                 {"From the top of the tower the toys see their toy box below.", "The floor, the train set, the tower: they crossed them all."},
                 {-1.0f, 7.0f, -4.0f},
                 {1.0f, 7.0f, -4.0f},
                 {{"Tower Base", "SquareBlock_Blue", "Block_Blue", {0.0f, 1.5f, -4.0f}, {3.0f, 3.0f, 3.0f}},
                  {"Tower Middle", "SquareBlock_Green", "Block_Green", {0.0f, 4.5f, -4.0f}, {3.0f, 3.0f, 3.0f}},
                  {"Toy Box", "Container", "ToyBox", {8.0f, 1.5f, -10.0f}, {4.0f, 3.0f, 3.0f}},
                  {"Toy Box Lid", "ContainerLid", "ToyBox", {8.0f, 3.2f, -10.0f}, {4.0f, 0.4f, 3.0f}}},
                 {{-6.0f, 5.0f, 4.0f}, {-3.0f, 6.5f, 1.0f}, {0.0f, 7.5f, -2.0f}, {4.0f, 5.0f, -6.0f}, {8.0f, 3.0f, -9.0f}, {10.0f, 2.0f, -12.0f}},
                 -20.0f},
                {"Cutscene_Last",
                 credits_button_mainmenu_script::typedef_v.guid,
                 {"Snug in the toy box, JT and ST wind down at last.", "The playroom is dark and still, and the house sleeps on.",
                  "Good night, little toys."},
                 // Inside the toy box, which is half as high as they are, so they show above its
                 // rim; its lid is propped open behind it.
                 {-0.9f, 1.0f, -2.0f},
                 {0.9f, 1.0f, -2.0f},
                 {{"Toy Box", "Container", "ToyBox", {0.0f, 0.5f, -2.0f}, {4.0f, 1.0f, 3.0f}},
                  {"Toy Box Lid", "ContainerLid", "ToyBox", {0.0f, 1.5f, -3.7f}, {4.0f, 0.3f, 3.0f}, {-80.0f, 0.0f, 0.0f}},
                  {"Crate", "CardboardBoxWithFlaps", "Crate", {-4.0f, 0.75f, -1.0f}, {1.5f, 1.5f, 1.5f}},
                  {"Yellow Block", "TriangleBlock_Yellow", "Block_Yellow", {4.0f, 0.75f, -1.0f}, {1.5f, 1.5f, 1.5f}}},
                 {{-7.0f, 3.0f, 6.0f}, {-4.0f, 2.5f, 4.0f}, {-1.0f, 1.8f, 2.5f}, {1.0f, 1.8f, 2.0f}, {2.0f, 3.0f, 0.0f}, {3.0f, 4.0f, -2.0f}},
                 0.0f},
            };
            return recipes;
        }

        // Compares the text of the names, case included. An unknown name throws, and since
        // BuildCutscene looks its recipe up first, nothing has been spawned by then.
        const cutscene_recipe& CutsceneOf(const std::string& scene)
        {
            for (const cutscene_recipe& recipe : Cutscenes())
                if (scene == recipe.scene) return recipe;
            throw std::invalid_argument("no cut-scene named " + scene);
        }

        // Spawns what stands in the scene: the shared floor and wall, the recipe's pieces, the two
        // toys and three lights. The texture names written out here, Ground, Wall, JumpToy and
        // StrongToy, are repeated in CutsceneTextures and must change together with it.
        void AddSet(world_builder& build, const cutscene_recipe& recipe)
        {
            // One unit thick and centred at -0.5, so its top lies at y = 0, the height the recipes
            // build up from. It reaches from -20 to 20 in x and from -24 to 16 in z.
            const set_piece floor = {"Floor", "FloorTile", "Ground", {0.0f, -0.5f, -4.0f}, {40.0f, 1.0f, 40.0f}};
            // Stands on the floor from y = 0 to 6 with its front face at z = -19.5, so set pieces
            // have to stay in front of that; the first cut-scene's toy box ends at -17.5.
            const set_piece wall = {"Back Wall", "WallSegment1", "Wall", {0.0f, 3.0f, -20.0f}, {40.0f, 6.0f, 1.0f}};
            for (const set_piece& piece : {floor, wall})
            {
                // The rotation is not copied for these two, so one given to the floor or wall
                // above would have no effect.
                const u32 entity = build.Spawn(prop);
                build.Get<name>(entity).Name = piece.label;
                build.Get<transform>(entity).Position = piece.position;
                build.Get<scale>(entity).Scale = piece.size;
                build.Get<mesh>(entity).Model = piece.model;
                build.Get<mesh>(entity).Texture = piece.texture;
            }
            for (const set_piece& piece : recipe.set)
            {
                const u32 entity = build.Spawn(prop);
                build.Get<name>(entity).Name = piece.label;
                build.Get<transform>(entity).Position = piece.position;
                build.Get<rotation>(entity).Rotation = piece.rotation;
                build.Get<scale>(entity).Scale = piece.size;
                build.Get<mesh>(entity).Model = piece.model;
                build.Get<mesh>(entity).Texture = piece.texture;
            }

            // The toys stand still in their idle pose; they are actors here, not players. They
            // face +z, toward the side the camera looks from (their models face -z).
            const struct
            {
                const char* label;
                const char* model;
                // The armature's name, a bar and the clip's name, the form in which AddSkeleton
                // names animations. The two toys have different armature names, so the strings
                // can't be shared.
                const char* idle;
                Vector3f position;
            } actors[] = {
                {"Jump Toy", "JumpToy", "Armature|Idle", recipe.jump_toy},
                {"Push Toy", "StrongToy", "StrongToy_Armature|Idle", recipe.push_toy},
            };
            for (const auto& actor : actors)
            {
                const u32 entity = build.Spawn(toy);
                build.Get<name>(entity).Name = actor.label;
                build.Get<transform>(entity).Position = actor.position;
                build.Get<rotation>(entity).Rotation = {0.0f, 180.0f, 0.0f};
                build.Get<scale>(entity).Scale = {2.0f, 2.0f, 2.0f};
                build.Get<mesh>(entity).Model = actor.model;
                // The toys' textures bear the same names as their models.
                build.Get<mesh>(entity).Texture = actor.model;
                build.Get<animator>(entity).CurrentAnimation = actor.idle;
            }

            // Night lighting: a cool moon from above, a warm lamp and a blue fill near the toys.
            const struct
            {
                const char* label;
                Vector3f position;
                Vector3f colour;
                // The share of the light's colour that becomes its ambient part.
                f32 ambient;
            } lights[] = {
                {"Moon", {10.0f, 30.0f, 10.0f}, {0.75f, 0.8f, 0.95f}, 0.3f},
                {"Warm Lamp", {-4.0f, 6.0f, 2.0f}, {1.0f, 0.8f, 0.55f}, 0.05f},
                {"Blue Fill", {5.0f, 4.0f, 4.0f}, {0.4f, 0.55f, 1.0f}, 0.05f},
            };
            for (const auto& spot : lights)
            {
                const u32 entity = build.Spawn(lamp);
                build.Get<name>(entity).Name = spot.label;
                build.Get<transform>(entity).Position = spot.position;
                auto& glow = build.Get<light>(entity);
                // Scaling the colour keeps the ambient light in the lamp's own tint: the moon's
                // 0.75, 0.8, 0.95 at 0.3 gives 0.225, 0.24, 0.285.
                glow.Ambient = {spot.colour.x * spot.ambient, spot.colour.y * spot.ambient, spot.colour.z * spot.ambient};
                glow.Diffuse = spot.colour;
                glow.Specular = {0.3f, 0.3f, 0.3f};
            }
        }

        // The ride: the camera looks at its entity from a fixed side and distance while the
        // path system carries the entity along the path, one leg per control point.
        void AddRide(world_builder& build, const cutscene_recipe& recipe)
        {
            // Ties the follower to its path: the route and the camera's path_follower must carry
            // the same number.
            constexpr i32 path_id = 1;
            const u32 way = build.Spawn(route);
            build.Get<name>(way).Name = "Cutscene Path";
            build.Get<path>(way).Points = recipe.ride;
            build.Get<path>(way).PathID = path_id;

            const u32 boss = build.Spawn(director);
            build.Get<name>(boss).Name = "Cutscene Director";
            build.Get<entityscript>(boss).ScriptIDs.push_back({"CutsceneDirector"});

            const u32 eye = build.Spawn(ride_camera);
            build.Get<name>(eye).Name = camera_name;
            // Starts on the second point, where the ride itself begins, because the first one only
            // shapes the curve.
            build.Get<transform>(eye).Position = recipe.ride[1];
            auto& view = build.Get<camera>(eye);
            // Equal limits pin the distance at 8, so there is no range left to zoom in.
            view.Radius = view.MinRadius = view.MaxRadius = 8.0f;
            view.Theta = 72.0f;
            view.Azimuth = recipe.azimuth;
            view.Active = true;
            auto& follower = build.Get<path_follower>(eye);
            follower.PathID = path_id;
            // The ride starts with the scene, without waiting for a script to release it.
            follower.PauseTravel = false;
            // The first stop waits on the first point; every leg after it moves to the next
            // point and waits there a moment, the last one not at all.
            auto& legs = build.Get<cinematic>(eye).CinematicInfos;
            // Each entry is a travel time followed by a waiting time. A ride of six points gets
            // this stop and three legs, in all 0.6 + 3 * 1.4 + 2 * 0.8 = 6.4.
            legs.push_back({0.0f, 0.6f});
            // Six points give three legs: from the second to the third, fourth and fifth. The
            // count is unsigned, so a ride of fewer than three points would wrap round to a huge
            // number, and one of exactly three would have no leg at all.
            const std::size_t leg_count = recipe.ride.size() - 3;
            for (std::size_t k = 1; k <= leg_count; ++k) legs.push_back({1.4f, k == leg_count ? 0.0f : 0.8f});

            const u32 next = build.Spawn(ride_button);
            // Used below just for its two texture names. Script, index, place and size are set on
            // the entity by hand, so a change to these arguments alone doesn't reach the button.
            const button_recipe shown = Labelled(continue_name, 1, recipe.continue_script, 1, continue_place, menu_button);
            build.Get<name>(next).Name = continue_name;
            build.Get<transform>(next).Position = {continue_place.x, continue_place.y - continue_drop, continue_place.z};
            build.Get<scale>(next).Scale = menu_button;
            auto& look = build.Get<mesh>(next);
            look.Model = "Quad";
            look.Texture = shown.texture;
            look.CastShadow = false;
            auto& b = build.Get<button>(next);
            // The plain picture comes first, the hovered one second.
            b.ButtonTextures = {{shown.texture}, {shown.hover_texture}};
            b.LayerGrouping = 1;
            b.ScriptGuid = recipe.continue_script;
            b.ButtonIndex = 1;
            b.ActiveStatus = true;

            // The link is stored on both sides: the director lists its children, and each child
            // names the director. A further child needs both entries.
            build.Get<parent>(boss).ChildrenGID = {eye, next};
            build.Get<child>(eye).ParentGID = boss;
            build.Get<child>(next).ParentGID = boss;
        }

        // Lays the story out as one caption per line over a single band. The band's height is
        // fixed for three lines, so a story of two leaves its lowest row empty.
        void AddStory(world_builder& build, const cutscene_recipe& recipe)
        {
            // The band ends above the continue button's place.
            constexpr f32 line_height = 56.0f;
            // The lines sit at y = -225, -281 and -337. The band is centred on the middle one and
            // 248 high, so it spans -157 to -405, while the continue button's upper edge is at
            // -470 + 50 = -420.
            const f32 top = -225.0f;
            Picture(build, "Story Band", "StoryBand", {0.0f, top - line_height, 0.5f}, {1800.0f, 80.0f + line_height * 3, 1.0f});
            f32 y = top;
            for (const std::string& line : recipe.story)
            {
                // The text begins at x = -800, which leaves 100 pixels to the band's left edge at
                // -900.
                Caption(build, "Story", line, "arial", {-800.0f, y, 1.0f}, {255, 250, 235});
                y -= line_height;
            }
        }

        // ---- Loading screens ----

        struct loading_recipe
        {
            // One row joins three names: the loading scene, the level it leads to and the script
            // class that asks for that level.
            const char* scene;
            const char* level;
            const char* script;
        };

        constexpr loading_recipe loadings[] = {
            {"LoadingOne", "LevelOne", "LoadLevelOne"},
            {"LoadingTwo", "LevelTwo", "LoadLevelTwo"},
            {"LoadingThree", "LevelThree", "LoadLevelThree"},
        };

        // Throws on an unknown name, as CutsceneOf does, so all functions below that take a
        // loading scene's name refuse a wrong one.
        const loading_recipe& LoadingOf(const std::string& scene)
        {
            for (const loading_recipe& recipe : loadings)
                if (scene == recipe.scene) return recipe;
            throw std::invalid_argument("no loading scene named " + scene);
        }
    }

    // The button labels here are repeated in LevelSelectTextures, which derives the texture names
    // from them; the spelling must match.
    void BuildLevelSelect(world_builder& build)
    {
        AddMenuScene(build, "LevelSelectBackdrop", mainmenu_mode_script::typedef_v.guid, "Menu");
        const struct
        {
            const char* label;
            u64 script;
        } levels[] = {
            {"Level 1", startlevel1_button_script::typedef_v.guid},
            {"Level 2", startlevel2_button_script::typedef_v.guid},
            {"Level 3", startlevel3_button_script::typedef_v.guid},
        };
        // Button indices start at 1 and run on without a gap: the levels take 1 to 3, and the
        // value left after the loop, 4, goes to the Back button.
        i32 index = 1;
        for (const auto& level : levels)
        {
            // Gives y = 120, -20 and -160. The buttons are 100 high, so 40 pixels stay free
            // between them.
            const f32 y = 120.0f - 140.0f * static_cast<f32>(index - 1);
            AddButton(build, Labelled(level.label, 1, level.script, index, {0.0f, y, menu_z}, level_button), true);
            ++index;
        }
        AddButton(build, Labelled("Back", 1, mainmenu_button_script::typedef_v.guid, index, {0.0f, -380.0f, menu_z}, menu_button), true);
    }

    std::vector<std::string> LevelSelectTextures()
    {
        return WithWipeAndButtons({"LevelSelectBackdrop"}, {"Level 1", "Level 2", "Level 3", "Back"});
    }

    void BuildCredits(world_builder& build)
    {
        AddMenuScene(build, "CreditsBackdrop", mainmenu_mode_script::typedef_v.guid, "Menu");
        // Below the backdrop's "Thank you for playing" line (about y = 280) and above the
        // button, in the proportions of its picture.
        Picture(build, "Credits Panel", "Panel_Credits", {0.0f, -75.0f, menu_z}, {960.0f, 600.0f, 1.0f});
        // The panel reaches down to -75 - 300 = -375 and the button up to -440 + 50 = -390, so
        // they don't overlap; a taller panel would need the button moved.
        AddButton(build, Labelled("Back", 1, mainmenu_button_script::typedef_v.guid, 1, {0.0f, -440.0f, 2.0f}, menu_button), true);
    }

    std::vector<std::string> CreditsTextures() { return WithWipeAndButtons({"CreditsBackdrop", "Panel_Credits"}, {"Back"}); }

    // Names come in table order, and each of them is accepted by BuildCutscene and
    // CutsceneTextures.
    std::vector<std::string> CutsceneNames()
    {
        std::vector<std::string> names;
        for (const cutscene_recipe& recipe : Cutscenes()) names.emplace_back(recipe.scene);
        return names;
    }

    // Puts the scene together from one recipe: the set, the ride with its continue button, then
    // the story. It doesn't go through AddMenuScene, so sounds, mode button and wipe are added one
    // by one.
    void BuildCutscene(world_builder& build, const std::string& scene)
    {
        const cutscene_recipe& recipe = CutsceneOf(scene);
        AddSet(build, recipe);
        AddRide(build, recipe);
        AddStory(build, recipe);
        AddSceneSounds(build, "Menu", {});
        // The same mode script that the menu, credits and loading scenes pass to AddMenuScene.
        AddModeButton(build, mainmenu_mode_script::typedef_v.guid);
        AddWipe(build);
    }

    // Starts from the five textures that AddSet and AddStory use in every cut-scene, then adds
    // those of the recipe's own pieces. Pieces that share a texture may repeat it, because
    // WithWipeAndButtons drops duplicates.
    std::vector<std::string> CutsceneTextures(const std::string& scene)
    {
        const cutscene_recipe& recipe = CutsceneOf(scene);
        std::vector<std::string> textures = {"Ground", "Wall", "JumpToy", "StrongToy", "StoryBand"};
        for (const set_piece& piece : recipe.set) textures.emplace_back(piece.texture);
        return WithWipeAndButtons(std::move(textures), {continue_name});
    }

    std::vector<std::string> LoadingNames()
    {
        std::vector<std::string> names;
        for (const loading_recipe& recipe : loadings) names.emplace_back(recipe.scene);
        return names;
    }

    // The string made by LoadingPicture lives until the AddMenuScene call ends, so its pointer is
    // valid during that call and no longer.
    void BuildLoading(world_builder& build, const std::string& scene)
    {
        const loading_recipe& recipe = LoadingOf(scene);
        // The cursor stays free and nothing pauses here: the menus' mode, not the levels'.
        AddMenuScene(build, LoadingPicture(recipe.level).c_str(), mainmenu_mode_script::typedef_v.guid, "Menu");
        // Without this entity nothing built here would ask for the level, as the function adds no
        // button to leave by.
        AddScript(build, "Loading Timer", recipe.script);
    }

    // No labels are passed, so the list holds just the level's picture and the wipe's.
    std::vector<std::string> LoadingTextures(const std::string& scene)
    {
        return WithWipeAndButtons({LoadingPicture(LoadingOf(scene).level)}, {});
    }

    std::string LoadingLevel(const std::string& scene) { return LoadingOf(scene).level; }
    std::string LoadingScript(const std::string& scene) { return LoadingOf(scene).script; }
}
