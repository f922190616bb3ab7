#include "scripting/engine_calls.h"

#include "ecs/coordinator.h"
#include "scripting/managed_string.h"
#include "scripting/script_log.h"
#include "scripting/script_world.h"
#include "systems/sound_system.h"

using corvane::mono::FromManaged;
using corvane::mono::ScriptWorld;

namespace
{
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

void MONO_APPLICATION::Trigger3DTaggedSound(MonoString* tag, f32, f32, f32, f32, f32, f32, u32)
{
    const std::string wanted = FromManaged(tag);
    (void)wanted;
}

void MONO_APPLICATION::StopTaggedSound(MonoString* tag)
{
    if (sound_system* sounds = Sounds()) sounds->StopTaggedSound(FromManaged(tag));
}

void MONO_APPLICATION::StopTaggedSoundComp(u32)
{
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
    corvane::mono::Logger().info("[Script] {}", FromManaged(message));
}
