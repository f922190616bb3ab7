/*
 * Keeps one record per audio instance and drives them all once a frame. OnUpdate places the
 * listener, makes instances for sound and bulksound components, then turns the start and stop
 * requests left on the records into calls. Trigger and stop functions set only those flags, so
 * other code may call them at any point of the frame. OnFrameEnd drops finished records and
 * updates the studio, then sets the fallback listener. StartAudio must come before any of this,
 * since without a studio nothing plays.
 */
#include "systems/sound_system.h"

#include "components/hierarchy.h"
#include "components/rendering.h"
#include "ecs/coordinator.h"
#include "platform/audio/default_output.h"
#include "platform/audio/studio_system.h"
#include "platform/printable.h"
#include "platform/quit_request.h"
#include "systems/row_walk.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>

namespace
{
    using corvane::Vector3f;
    using corvane::audio::playback_state;
    using corvane::audio::stop_mode;

    // Splits a comma-separated list. Empty pieces between commas are kept, so the i-th path
    // still pairs with the i-th tag; a trailing comma adds nothing.
    std::vector<std::string> SplitList(const std::string& text)
    {
        // "a,,b" gives "a", "" and "b". For "a,b," the start moves from 0 to 2 to 4, which is the
        // text's size, so the loop ends without a third piece. An empty text gives an empty list.
        std::vector<std::string> pieces;
        std::size_t start = 0;
        while (start < text.size())
        {
            const std::size_t comma = text.find(',', start);
            if (comma == std::string::npos)
            {
                pieces.push_back(text.substr(start));
                break;
            }
            pieces.push_back(text.substr(start, comma - start));
            start = comma + 1;
        }
        return pieces;
    }

    using corvane::systems::ForEachRow;

    // A pool can match a query through another any_of type and so lack this column; null then
    // tells the caller that the entity has no such component. The row is not checked against the
    // pool.
    template <typename T>
    T* ElementOrNull(T* column, u32 row) noexcept
    {
        return column ? column + row : nullptr;
    }
}

sound_system::sound_system(corvane::coordinator::instance& world) noexcept : corvane::system::instance(world) {}

// Defined here because the header only forward declares studio_system, and the unique_ptr needs
// the complete type to delete it.
sound_system::~sound_system() = default;

void sound_system::OnSystemCreated()
{
    StartAudio(corvane::audio::OpenDefaultOutput());
}

void sound_system::StartAudio(std::unique_ptr<corvane::audio::backend> output, const std::vector<std::string>& banks)
{
    // The records' instances belong to the runtime being replaced.
    records.clear();
    // Destroys the old runtime before the new one is built, so the two never exist side by side.
    m_studio.reset();

    m_studio = std::make_unique<corvane::audio::studio_system>(std::move(output));
    m_studio->Initialize(corvane::audio::studio_system::default_max_channels);
    // Breaking off skips only the remaining banks. The rest of the setup still runs, so the system
    // is left with a studio and valid queries.
    for (const std::string& bank : banks)
    {
        // Asked to quit meanwhile: no sound is played any more.
        if (corvane::platform::QuitRequested()) break;
        m_studio->LoadBankFile(bank);
    }
    // Numbering can restart because the records were cleared above; the next one made gets id 1.
    last_id = 0;
    m_studio->SetNumListeners(1);
    listener_position = {};
    listener_velocity = {};
    listener_set = false;
    BuildQueries();
}

// Each query is emptied first, so a second StartAudio adds nothing to old bits. A sound is visited
// only if its entity also has a transform, a rigidbody or a listener, and anything with the prefab
// component is passed over by all three queries.
void sound_system::BuildQueries()
{
    using corvane::component::info_v;
    m_sound_query = {};
    m_sound_query.all_of.SetBit(info_v<sound>.uid);
    for (u32 uid : {info_v<transform>.uid, info_v<rigidbody>.uid, info_v<listener>.uid}) m_sound_query.any_of.SetBit(uid);
    m_sound_query.none_of.SetBit(info_v<prefab>.uid);

    m_bulk_query = {};
    m_bulk_query.all_of.SetBit(info_v<bulksound>.uid);
    m_bulk_query.none_of.SetBit(info_v<prefab>.uid);

    m_camera_query = {};
    m_camera_query.all_of.SetBit(info_v<camera>.uid);
    m_camera_query.all_of.SetBit(info_v<transform>.uid);
    m_camera_query.none_of.SetBit(info_v<prefab>.uid);
}

// Orientation is fixed, with forward along +z and up along +y; only position and velocity vary.
// Cameras, which do turn, fill in their attributes themselves.
void sound_system::Make3DAttributes(corvane::audio::attributes_3d& out, const Vector3f& position, const Vector3f& velocity)
{
    out.position = {position.x, position.y, position.z};
    out.velocity = {velocity.x, velocity.y, velocity.z};
    out.forward = {0.0f, 0.0f, 1.0f};
    out.up = {0.0f, 1.0f, 0.0f};
}

// The id 0 test matters because records waiting to be dropped carry id 0 and would otherwise
// match. The pointer leads into the records vector, so it holds only until the next PlaySoundEvent
// or release pass.
sound_system::playing_event* sound_system::FindEvent(u64 id)
{
    if (id == 0) return nullptr;
    for (playing_event& record : records)
        if (record.id == id && !record.released) return &record;
    return nullptr;
}

// Every failure returns before the vector is touched, so after true, and only then, records.back()
// is the new record. Appending may reallocate, so pointers and references to other records must
// not be kept across this call.
bool sound_system::PlaySoundEvent(const std::string& event_path, bool defer)
{
    if (!m_studio) return false;
    corvane::audio::event_description* description = m_studio->GetEvent(event_path);
    if (!description) return false;
    const corvane::audio::event_instance instance = description->CreateInstance();
    if (!instance.IsValid()) return false;

    playing_event& record = records.emplace_back();
    // Incremented before use, so the first id is 1 and 0 stays free to mean no record.
    record.id = ++last_id;
    record.instance = instance;
    record.deferred = defer;
    if (!defer)
    {
        // Volume first: a start at full volume would be heard for a moment.
        record.instance.SetVolume(master_volume);
        record.instance.Start();
    }
    return true;
}

// Only leaves a request; UpdateRecords starts the instance once it is stopped. If a deferred
// record is still playing, the request waits and the sound starts again after it ends.
void sound_system::TriggerTaggedSound(const std::string& tag)
{
    for (playing_event& record : records)
    {
        if (record.tagged && !record.released && record.tag == tag)
        {
            record.start_requested = true;
            return;
        }
    }
}

// Picks by remainder: a random value of 7 with three candidates takes index 1. Only playing or
// starting records block the request. A sustaining or stopping one can be picked, and its start
// then waits until it has stopped.
void sound_system::TriggerGroupTaggedSound(const std::string& tag)
{
    std::vector<playing_event*> candidates;
    for (playing_event& record : records)
    {
        if (!record.tagged || record.released || record.tag != tag) continue;
        const playback_state state = record.instance.GetPlaybackState();
        if (state == playback_state::playing || state == playback_state::starting) return;
        candidates.push_back(&record);
    }
    // The C library's generator, never seeded: every run picks the same sequence.
    if (!candidates.empty()) candidates[static_cast<std::size_t>(std::rand()) % candidates.size()]->start_requested = true;
}

// The flag stays set until UpdateRecords has carried it out, which for an instance still starting
// takes more than one frame.
void sound_system::StopTaggedSound(const std::string& tag)
{
    for (playing_event& record : records)
        if (record.tagged && !record.released && record.tag == tag) record.stop_requested = true;
}

void sound_system::StopAllSounds()
{
    for (playing_event& record : records)
    {
        // Cleared even on released records, since the release pass would otherwise keep them as
        // deferred.
        record.deferred = false;
        if (record.released) continue;
        record.instance.Stop(stop_mode::allow_fade_out);
        record.instance.Release();
        record.released = true;
    }
}

// The released flag makes a second call harmless, which the release pass relies on for records
// that StopAllSounds has already handled.
void sound_system::ReleaseInstance(playing_event& record)
{
    if (record.released) return;
    // Nothing can reach the instance once its record is gone, so nothing could stop it later.
    record.instance.Stop(stop_mode::allow_fade_out);
    record.instance.Release();
    record.released = true;
}

// Works in steps: mark with id 0, release what is marked, erase it, then clear the seen flags for
// the next frame. Erasing before releasing would lose the handles of instances that still sound.
void sound_system::ReleaseStoppedEvents()
{
    for (playing_event& record : records)
    {
        // The released flag is tested first, so a released instance is not asked for its state.
        const bool stopped = record.released || record.instance.GetPlaybackState() == playback_state::stopped;
        // A deferred record outlives its stopped state because a trigger may start it again. Being
        // unseen overrides that: when OnUpdate returned early, UpdateRecords marked nothing, and
        // the records go here.
        if ((stopped && !record.deferred) || !record.seen) record.id = 0;
    }
    for (playing_event& record : records)
        if (record.id == 0) ReleaseInstance(record);
    std::erase_if(records, [](const playing_event& record) { return record.id == 0; });
    for (playing_event& record : records) record.seen = false;
    // Comes after the releases and before UpdateListener, so this update hears from the camera
    // placed in OnUpdate.
    if (m_studio) m_studio->Update();
}

void sound_system::OnUpdate()
{
    // After a quit signal this frame is the last: no sound starts, as a first start decodes its
    // whole file.
    if (!m_studio || corvane::platform::QuitSignalled()) return;
    // The editor's edit mode pauses the world; its scene stays silent until played.
    if (coordinator.paused && coordinator.scene_manager.CurrentName() == corvane::scene::editor_scene) return;

    // The order matters: components come before UpdateRecords, so instances made this frame get
    // their volume and seen mark in the same frame.
    UpdateCameraListener();
    UpdateSoundComponents();
    UpdateBulkSounds();
    UpdateRecords();
}

void sound_system::UpdateCameraListener()
{
    ForEachRow(coordinator, m_camera_query, [this](corvane::vm::instance& pool, u32 row) {
        const camera& view = pool.GetComponent<camera>(row);
        if (!view.Active) return;
        corvane::audio::attributes_3d ears;
        ears.position = {view.Eye.x, view.Eye.y, view.Eye.z};
        ears.forward = {view.Front.x, view.Front.y, view.Front.z};
        ears.up = {view.Up.x, view.Up.y, view.Up.z};
        // With several active cameras the last one found is heard from.
        m_studio->SetListenerAttributes(0, ears);
    });
}

void sound_system::UpdateSoundComponents()
{
    ForEachRow(coordinator, m_sound_query, [this](corvane::vm::instance& pool, u32 row) {
        // Columns belong to the pool, so the answer is the same for each of its rows. Transform
        // and rigidbody are optional and arrive as null when the pool lacks them.
        const bool is_listener = pool.FindColumn(listener::typedef_v.guid) >= 0;
        UpdateSoundComponent(pool.GetComponent<sound>(row), ElementOrNull(pool.Column<transform>(), row),
                             ElementOrNull(pool.Column<rigidbody>(), row), is_listener);
    });
}

// Handles two cases. An empty Path makes the entity a possible listener and nothing more.
// Otherwise the component is tied to a record through SoundEventID, which is made when missing,
// and the record is then driven and placed.
void sound_system::UpdateSoundComponent(sound& source, const transform* place, const rigidbody* body, bool is_listener)
{
    if (source.Path.empty())
    {
        if (!is_listener) return;
        // Read and cleared by UpdateListener at the end of the frame, so a listener entity has to
        // set it again in each update.
        listener_set = true;
        if (place) listener_position = place->Position;
        if (body)
            listener_velocity = body->Velocity;
        else
            listener_velocity.z = 1.0f;
        return;
    }

    if (playing_event* record = FindEvent(source.SoundEventID))
    {
        if (source.Triggerable)
        {
            record->seen = true;
            record->instance.SetVolume(master_volume);
            // Trigger is consumed only when the instance has stopped. Set during playback, it
            // stays set and replays the sound once that playback is over.
            if (record->instance.GetPlaybackState() == playback_state::stopped && source.Trigger)
            {
                source.Trigger = false;
                record->instance.Start();
            }
        }
        else
        {
            const playback_state state = record->instance.GetPlaybackState();
            record->instance.SetVolume(master_volume);
            if (state == playback_state::stopped)
            {
                // Dropped at the end of the frame; the next update makes a new instance, so a
                // sound that is not triggered plays again whenever it ends.
                record->id = 0;
                return;
            }
            record->seen = true;
        }
    }
    else
    {
        // An unknown path makes nothing and is tried again next frame.
        if (!PlaySoundEvent(source.Path, source.Triggerable)) return;
        // A triggerable sound is made without starting, and its Trigger is first looked at in the
        // next update. Others are already started by PlaySoundEvent.
        source.SoundEventID = records.back().id;
        records.back().seen = true;
    }

    // Placement needs both a position and a velocity, so an entity without a transform or a
    // rigidbody leaves its instance unplaced.
    if (source.Is3DSound && place && body)
    {
        // Looked up afresh, which covers a record found above as well as one just made.
        if (playing_event* record = FindEvent(source.SoundEventID))
        {
            corvane::audio::attributes_3d placement;
            Make3DAttributes(placement, place->Position, body->Velocity);
            record->instance.Set3DAttributes(placement);
        }
    }
}

void sound_system::UpdateBulkSounds()
{
    ForEachRow(coordinator, m_bulk_query, [this](corvane::vm::instance& pool, u32 row) { PlayBulkSound(pool.GetComponent<bulksound>(row)); });
}

void sound_system::PlayBulkSound(bulksound& sounds)
{
    // An incomplete component is not marked Played, so it can still make its events once both
    // lists are filled in.
    if (sounds.Played || sounds.Path.empty() || sounds.Tags.empty()) return;

    const std::vector<std::string> paths = SplitList(sounds.Path);
    const std::vector<std::string> tags = SplitList(sounds.Tags);
    if (tags.size() < paths.size())
        spdlog::warn("Bulk sound \"{}\" names {} events but only {} tags; the events without a tag are left out", corvane::platform::Printable(sounds.Path), paths.size(), tags.size());

    // Paths "a,b,c" with tags "x,y" give two pairs, and c is left out. Extra tags are ignored.
    const std::size_t count = std::min(paths.size(), tags.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        // A failed path uses up its tag: with "a,bad,c" and "x,y,z", c still gets z.
        if (!PlaySoundEvent(paths[i], sounds.Triggerable)) continue;
        playing_event& record = records.back();
        record.seen = true;
        record.tagged = true;
        record.tag = tags[i];
        record.is_3d = sounds.Is3DEvents;
    }
    // Also when some paths were unknown: a bulk sound makes its events once.
    sounds.Played = true;
}

void sound_system::UpdateRecords()
{
    for (playing_event& record : records)
    {
        // Marks every record, including those without a component behind them, so none is dropped
        // as unseen after a full update.
        record.seen = true;
        if (record.released) continue;
        // Applied each frame, so a change of master_volume also reaches sounds that are already
        // playing.
        record.instance.SetVolume(master_volume);
        const playback_state state = record.instance.GetPlaybackState();

        if (state == playback_state::stopped && record.start_requested && !record.stop_requested)
        {
            record.start_requested = false;
            record.instance.Start();
            continue;
        }
        if (!record.stop_requested) continue;

        // A stop asked for in the same frame as a start wins over it.
        record.start_requested = false;
        switch (state)
        {
        case playback_state::stopped:
        case playback_state::stopping:
            // Nothing is left to stop, so the request is done. A 3D record is also moved back to
            // the origin.
            record.stop_requested = false;
            if (record.is_3d)
            {
                corvane::audio::attributes_3d origin;
                Make3DAttributes(origin, {}, {});
                record.instance.Set3DAttributes(origin);
            }
            break;
        case playback_state::starting:
            // The stop request is kept here, so each later update tries again until the state has
            // moved on.
            break; // not heard yet: stopped once it plays
        case playback_state::playing:
        case playback_state::sustaining:
            record.stop_requested = false;
            record.instance.Stop(stop_mode::immediate);
            break;
        }
    }
}

void sound_system::OnFrameEnd()
{
    if (!m_studio) return;
    ReleaseStoppedEvents();
    UpdateListener();
}

void sound_system::UpdateListener()
{
    // Heard from the next studio update on, unless the next frame's camera step replaces it.
    corvane::audio::attributes_3d ears;
    if (listener_set)
    {
        Make3DAttributes(ears, listener_position, listener_velocity);
        // The stored position and velocity stay, but are not used again until a listener entity
        // sets the flag.
        listener_set = false;
    }
    else
    {
        Make3DAttributes(ears, {}, {});
    }
    m_studio->SetListenerAttributes(0, ears);
}

void sound_system::OnPause(const bool& paused)
{
    for (playing_event& record : records)
    {
        // Stopped instances are passed over, so a deferred sound triggered during the pause does
        // not start out paused.
        if (record.released || record.instance.GetPlaybackState() == playback_state::stopped) continue;
        record.instance.SetPaused(paused);
    }
}

void sound_system::OnSceneLoadBegin()
{
    StopAllSounds();
}

void sound_system::OnSceneLoadEnd()
{
    // Ids come back from scene and prefab files; a stored id could name a record of the scene
    // before. Every loaded sound starts without one.
    corvane::query::instance every_sound;
    // No prefab exclusion here, unlike in m_sound_query: ids stored on prefabs have to be cleared
    // as well.
    every_sound.all_of.SetBit(corvane::component::info_v<sound>.uid);
    for (corvane::archetype::instance* archetype : coordinator.Search(every_sound))
    {
        for (u32 key = 0; key < corvane::archetype::pool_count; ++key)
        {
            corvane::vm::instance& pool = archetype->Pool(key);
            // Cannot lack the column, since the query demands a sound.
            sound* sounds = pool.Column<sound>();
            for (u32 row = 0; row < pool.RowCount(); ++row) sounds[row].SoundEventID = 0;
        }
    }
}

// Instances are released before the banks are unloaded and the studio is destroyed, because they
// belong to it. Afterwards the null studio makes updates return early and PlaySoundEvent fail.
void sound_system::OnTerminate()
{
    for (playing_event& record : records)
    {
        if (!record.released)
        {
            record.instance.Stop(stop_mode::allow_fade_out);
            record.instance.Release();
        }
        record.seen = false;
    }
    records.clear();
    if (!m_studio) return;
    m_studio->UnloadAll();
    m_studio.reset();
}
