#pragma once
#include "ecs/query.h"
#include "ecs/system.h"
#include "components/audio.h"
#include "components/core.h"
#include "components/physics.h"
#include "components/spatial.h"
#include "platform/audio/audio_types.h"
#include "platform/audio/event_instance.h"

#include <memory>
#include <string>
#include <vector>

namespace corvane::audio
{
    class backend;
    class studio_system;
}

// Plays the sounds of entities through the audio layer: one instance per `sound` component,
// one per path of every `bulksound` (started later by tag), and the sounds the rest of the
// game starts and stops by tag. The listener follows the active camera.
struct sound_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x420a2be7a1d513f2, .name = "sound_system"};

    static constexpr const char* master_bank_path = "../../resources/soundbank/Master.bank";
    static constexpr const char* strings_bank_path = "../../resources/soundbank/Master.strings.bank";

    using all_of = corvane::type_list<sound>;
    using any_of = corvane::type_list<transform, rigidbody, listener>;

    // One instance the system made and still drives.
    struct playing_event
    {
        corvane::audio::event_instance instance;
        u64 id = 0; // 0: dropped by the next release pass
        bool deferred = false; // made without starting: kept while it is stopped
        bool start_requested = false;
        bool seen = false; // visited by this frame's update
        bool stop_requested = false;
        bool tagged = false;
        bool is_3d = false;
        // Set when the instance has been released: nothing touches it any more, and the next
        // release pass drops the record.
        bool released = false;
        std::string tag;
    };

    explicit sound_system(corvane::coordinator::instance& world) noexcept;
    ~sound_system();
    sound_system(const sound_system&) = delete;
    sound_system& operator=(const sound_system&) = delete;

    // Opens the default audio output and loads the two banks.
    void OnSystemCreated();
    void OnUpdate();
    void OnFrameEnd();
    void OnTerminate();
    void OnSceneLoadBegin();
    void OnSceneLoadEnd();
    // Pauses or resumes every sounding instance; the system itself keeps running, so the
    // pause menu's sounds play.
    void OnPause(const bool& paused);

    // Starts the audio runtime on `output` and loads the banks; what OnSystemCreated does with
    // the default device. Tests pass a silent output with a manual clock.
    void StartAudio(std::unique_ptr<corvane::audio::backend> output,
                    const std::vector<std::string>& banks = {master_bank_path, strings_bank_path});

    // Services for the rest of the game; requests take effect in the next update.
    // Makes an instance of the event and a record for it (the last of `records`), starting it
    // unless deferred. False when no record was made: unknown path, or no audio.
    bool PlaySoundEvent(const std::string& event_path, bool defer);
    // The first live tagged record with this tag is asked to start.
    void TriggerTaggedSound(const std::string& tag);
    // One of the tag's records, chosen at random, is asked to start, unless one of them is
    // already starting or playing.
    void TriggerGroupTaggedSound(const std::string& tag);
    // Every live tagged record with this tag is asked to stop.
    void StopTaggedSound(const std::string& tag);
    // Fades out and releases every instance; the records go at the next release pass.
    void StopAllSounds();
    // Drops the records that are done (stopped and not deferred, or not seen this frame),
    // releasing their instances, then updates the audio runtime.
    void ReleaseStoppedEvents();

    static void Make3DAttributes(corvane::audio::attributes_3d& out, const corvane::Vector3f& position, const corvane::Vector3f& velocity);

    // The live record with this id, or null; id 0 names no record.
    playing_event* FindEvent(u64 id);
    corvane::audio::studio_system* Studio() noexcept { return m_studio.get(); }

    std::vector<playing_event> records;
    u64 last_id = 0;

    corvane::Vector3f listener_position;
    corvane::Vector3f listener_velocity;
    bool listener_set = false;

    f32 master_volume = 0.1f;
    f32 volume_step = 0.02f;
    f32 maximum_volume = 0.1f;

private:
    void BuildQueries();
    void UpdateCameraListener();
    void UpdateSoundComponents();
    void UpdateSoundComponent(sound& source, const transform* place, const rigidbody* body, bool is_listener);
    void UpdateBulkSounds();
    void PlayBulkSound(bulksound& sounds);
    void UpdateRecords();
    void UpdateListener();
    void ReleaseInstance(playing_event& record);

    corvane::query::instance m_sound_query;
    corvane::query::instance m_bulk_query;
    corvane::query::instance m_camera_query;
    std::unique_ptr<corvane::audio::studio_system> m_studio;
};
