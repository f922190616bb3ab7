#include "scripting/engine_calls.h"

#include "ecs/coordinator.h"
#include "platform/printable.h"
#include "platform/printable_logger.h"
#include "scripting/managed_string.h"
#include "scripting/script_log.h"
#include "scripting/script_world.h"
#include "systems/sound_system.h"

#include <algorithm>
#include <string_view>

using corvane::mono::FromManaged;
using corvane::mono::ScriptWorld;

namespace
{
    constexpr std::string_view script_tag = "[Script] ";

    sound_system* Sounds()
    {
        corvane::coordinator::instance* world = ScriptWorld();
        return world ? world->GetSystem<sound_system>() : nullptr;
    }
}

void MONO_APPLICATION::Quit()
{
    if (corvane::coordinator::instance* world = ScriptWorld()) world->running = false;
}

void MONO_APPLICATION::ChangeScene(MonoString* scene)
{
    const std::string name = FromManaged(scene);
    if (corvane::coordinator::instance* world = ScriptWorld()) world->RequestSceneChange(name);
}

void MONO_APPLICATION::TriggerTaggedSound(MonoString* tag)
{
    if (sound_system* sounds = Sounds()) sounds->TriggerTaggedSound(FromManaged(tag));
}

void MONO_APPLICATION::TriggerGroupTaggedSound(MonoString* tag)
{
    if (sound_system* sounds = Sounds()) sounds->TriggerGroupTaggedSound(FromManaged(tag));
}

void MONO_APPLICATION::Trigger3DTaggedSound(MonoString* tag, f32 px, f32 py, f32 pz, f32 vx, f32 vy, f32 vz, u32)
{
    const std::string wanted = FromManaged(tag);
    sound_system* sounds = Sounds();
    if (!sounds) return;
    for (sound_system::playing_event& record : sounds->records)
    {
        if (record.released || record.tag != wanted) continue;
        if (!record.is_3d) return;
        // A playing sound follows the script; one that has stopped or is running out starts
        // again at the next sound update; one that is starting is left to start.
        switch (record.instance.GetPlaybackState())
        {
        case corvane::audio::playback_state::playing:
        {
            corvane::audio::attributes_3d placed;
            sound_system::Make3DAttributes(placed, {px, py, pz}, {vx, vy, vz});
            record.instance.Set3DAttributes(placed);
            break;
        }
        case corvane::audio::playback_state::starting:
            break;
        default:
            record.start_requested = true;
            break;
        }
        return;
    }
}

void MONO_APPLICATION::StopTaggedSound(MonoString* tag)
{
    if (sound_system* sounds = Sounds()) sounds->StopTaggedSound(FromManaged(tag));
}

void MONO_APPLICATION::StopTaggedSoundComp(u32 sound_event_id)
{
    // Ids are what a sound component keeps in its 64-bit event id, so the script's 32 bits are
    // widened with zeros: an id above 0x7fffffff still names its own record.
    sound_system* sounds = Sounds();
    if (!sounds) return;
    if (sound_system::playing_event* record = sounds->FindEvent(u64{sound_event_id})) record->stop_requested = true;
}

void MONO_APPLICATION::NotifyDone()
{
    corvane::coordinator::instance* world = ScriptWorld();
    if (!world) return;
    {
        std::scoped_lock lock(world->script_calls_mutex);
        ++world->script_calls_done;
    }
    world->script_calls_signal.notify_all();
}

void MONO_DEBUG::Log(MonoString* message)
{
    corvane::mono::Logger().info("{}{}", script_tag, FromManaged(message));
}

void MONO_DEBUG::LogLineStart(MonoString* start, i64 bytes_in_all)
{
    using corvane::platform::max_log_message_bytes;
    // The tag counts against the logger's bound too: a line that fits with it is not cut again.
    const std::string line = corvane::platform::PrintableLineOfStart(FromManaged(start), static_cast<std::size_t>(std::max<i64>(bytes_in_all, 0)),
                                                                     max_log_message_bytes - script_tag.size());
    corvane::mono::Logger().info("{}{}", script_tag, line);
}
