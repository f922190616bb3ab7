/*
 * Plays voices as OpenAL sources on a sound card or a loopback device. The two Open functions make
 * the device and context and hand them to the constructor; from then on each method that touches
 * OpenAL first makes that context current. A voice id is the source's own name, and `m_paused` is
 * the register of existing voices: an id not in it is ignored, or counts as finished. DestroyVoice
 * moves a source to `m_idle_sources`, from where CreateVoice takes it again, so a caller must drop
 * an id once its voice is destroyed.
 */
#include "platform/audio/openal_backend.h"

#include "platform/audio/sound_file.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace corvane::audio
{
    // Owns the device and its context. Each handle may still be null, so an Open function that
    // gives up halfway can just return and let the destructor close what was opened.
    struct openal_backend::device_handles
    {
        ALCdevice* device = nullptr;
        ALCcontext* context = nullptr;
        LPALCRENDERSAMPLESSOFT render = nullptr;

        ~device_handles()
        {
            if (context)
            {
                // The order matters: a context must not be current when it is destroyed, and a
                // device does not close while it still has a context.
                if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
                alcDestroyContext(context);
            }
            if (device) alcCloseDevice(device);
        }
    };

    namespace
    {
        // The highest gain a source may reach, about 24 dB above the file's own level.
        constexpr float max_voice_gain = 16.0f;

        void SetupListenerSpace()
        {
            // Under this model, with a rolloff of 1, a voice with range 2 to 50 plays at full gain
            // up to distance 2, at 2 / (2 + (8 - 2)) = 0.25 at distance 8, and stays at 2 / 50 =
            // 0.04 from distance 50 on.
            alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
            alListenerf(AL_GAIN, 1.0f);
        }
    }

    std::unique_ptr<openal_backend> openal_backend::OpenDefaultDevice()
    {
        auto handles = std::make_unique<device_handles>();
        handles->device = alcOpenDevice(nullptr);
        if (!handles->device) return nullptr;
        handles->context = alcCreateContext(handles->device, nullptr);
        if (!handles->context || !alcMakeContextCurrent(handles->context)) return nullptr;
        // These settings belong to the current context, so this has to follow
        // alcMakeContextCurrent.
        SetupListenerSpace();
        return std::unique_ptr<openal_backend>(new openal_backend(std::move(handles), false));
    }

    std::unique_ptr<openal_backend> openal_backend::OpenLoopback(std::uint32_t sample_rate)
    {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
        // Loopback functions are an extension and are looked up at run time; both must be found
        // before a device is opened.
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto handles = std::make_unique<device_handles>();
        handles->render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!open || !handles->render) return nullptr;
        handles->device = open(nullptr);
        if (!handles->device) return nullptr;
        // Pairs of name and value, ended by a 0. RenderSamples counts on this format: two floats
        // per frame.
        const ALCint attributes[] = {
            ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
            ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
            ALC_FREQUENCY, static_cast<ALCint>(sample_rate),
            0,
        };
        handles->context = alcCreateContext(handles->device, attributes);
        if (!handles->context || !alcMakeContextCurrent(handles->context)) return nullptr;
        SetupListenerSpace();
        return std::unique_ptr<openal_backend>(new openal_backend(std::move(handles), true));
    }

    openal_backend::openal_backend(std::unique_ptr<device_handles> handles, bool loopback)
        : m_handles(std::move(handles)), m_loopback(loopback) {}

    openal_backend::~openal_backend()
    {
        // `m_handles` is destroyed only after this body, so the context still exists while the
        // sources are deleted. A source is either in `m_paused` or idle, never both, so none is
        // deleted twice.
        MakeCurrent();
        for (const auto& [voice, paused] : m_paused)
        {
            ALuint source = voice;
            alDeleteSources(1, &source);
        }
        for (ALuint source : m_idle_sources) alDeleteSources(1, &source);
    }

    void openal_backend::MakeCurrent() const
    {
        if (alcGetCurrentContext() != m_handles->context) alcMakeContextCurrent(m_handles->context);
    }

    void openal_backend::RenderSamples(std::span<float> frames)
    {
        if (!m_loopback) return;
        MakeCurrent();
        // The device counts frames, not floats: a span of 960 floats asks for 480 stereo frames.
        m_handles->render(m_handles->device, frames.data(), static_cast<ALCsizei>(frames.size() / 2));
    }

    double openal_backend::Now()
    {
        // Seconds since this backend was made, from a clock that never runs backwards. Rendering
        // loopback samples does not move it.
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

    std::optional<buffer_id> openal_backend::CreateBuffer(const sound_data& data)
    {
        MakeCurrent();
        // OpenAL holds on to an error until it is read. Reading it here drops an older one, so the
        // check below sees only failures of this buffer.
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        const ALenum format = data.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(buffer, format, data.samples.data(), static_cast<ALsizei>(data.samples.size() * sizeof(std::int16_t)),
                     static_cast<ALsizei>(data.sample_rate));
        if (alGetError() != AL_NO_ERROR)
        {
            // The name may have been made even though the samples were refused, so it is given
            // back.
            if (alIsBuffer(buffer)) alDeleteBuffers(1, &buffer);
            return std::nullopt;
        }
        return buffer;
    }

    void openal_backend::DestroyBuffer(buffer_id buffer)
    {
        MakeCurrent();
        ALuint id = buffer;
        alDeleteBuffers(1, &id);
    }

    std::optional<voice_id> openal_backend::CreateVoice(buffer_id buffer, const voice_settings& settings)
    {
        MakeCurrent();
        alGetError();
        ALuint source = 0;
        if (!m_idle_sources.empty())
        {
            source = m_idle_sources.back();
            m_idle_sources.pop_back();
        }
        else
        {
            alGenSources(1, &source);
            if (alGetError() != AL_NO_ERROR) return std::nullopt;
        }
        // A reused source still has the settings of its last voice, so everything a voice depends
        // on is set again here.
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source, AL_LOOPING, settings.loop ? AL_TRUE : AL_FALSE);
        alSourcef(source, AL_GAIN, 1.0f);
        // Events may be louder than their files (bank gains above 1), so the source may be too.
        alSourcef(source, AL_MAX_GAIN, max_voice_gain);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        if (settings.positional)
        {
            alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcef(source, AL_REFERENCE_DISTANCE, settings.min_distance);
            alSourcef(source, AL_MAX_DISTANCE, settings.max_distance);
            alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
        }
        else
        {
            // Position 0 relative to the listener puts the voice on the listener wherever it goes,
            // and a rolloff of 0 takes distance out of its gain.
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        }
        if (alGetError() != AL_NO_ERROR)
        {
            // The source itself is still good and goes back for reuse. Its buffer is detached
            // first, because OpenAL refuses to delete a buffer that a source still uses.
            alSourcei(source, AL_BUFFER, 0);
            m_idle_sources.push_back(source);
            return std::nullopt;
        }
        m_paused[source] = false;
        return source;
    }

    void openal_backend::DestroyVoice(voice_id voice)
    {
        // A second destroy of the same voice ends here; otherwise its source would be idle twice
        // and be given to two voices.
        if (!m_paused.erase(voice)) return;
        MakeCurrent();
        alSourceStop(voice);
        alSourcei(voice, AL_BUFFER, 0);
        m_idle_sources.push_back(voice);
    }

    void openal_backend::Play(voice_id voice)
    {
        const auto found = m_paused.find(voice);
        if (found == m_paused.end()) return;
        MakeCurrent();
        // Playing a paused source would resume it where it stood; the rewind makes each Play start
        // at the beginning.
        alSourceRewind(voice);
        alSourcePlay(voice);
        // A voice paused before it was started must end up as AL_PAUSED, the state from which
        // SetPaused(false) sets it going.
        if (found->second) alSourcePause(voice);
    }

    void openal_backend::Stop(voice_id voice)
    {
        if (!m_paused.count(voice)) return;
        MakeCurrent();
        alSourceStop(voice);
    }

    void openal_backend::SetPaused(voice_id voice, bool paused)
    {
        const auto found = m_paused.find(voice);
        if (found == m_paused.end() || found->second == paused) return;
        // The wish is kept even when the source is not playing, so that a later Play can honour
        // it.
        found->second = paused;
        MakeCurrent();
        ALint state = AL_STOPPED;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(voice);
        // Only a source that was really paused goes on; one that was stopped meanwhile is not
        // started again by unpausing.
        if (!paused && state == AL_PAUSED) alSourcePlay(voice);
    }

    void openal_backend::SetGain(voice_id voice, float gain)
    {
        if (!m_paused.count(voice)) return;
        MakeCurrent();
        alSourcef(voice, AL_GAIN, gain);
    }

    void openal_backend::SetPlacement(voice_id voice, const attributes_3d& placement)
    {
        if (!m_paused.count(voice)) return;
        MakeCurrent();
        ALint relative = AL_TRUE;
        alGetSourcei(voice, AL_SOURCE_RELATIVE, &relative);
        // For a voice that sits on the listener a position would be an offset from the listener
        // and move it to one side.
        if (relative) return;
        alSource3f(voice, AL_POSITION, placement.position.x, placement.position.y, placement.position.z);
        alSource3f(voice, AL_VELOCITY, placement.velocity.x, placement.velocity.y, placement.velocity.z);
    }

    bool openal_backend::IsFinished(voice_id voice)
    {
        const auto found = m_paused.find(voice);
        if (found == m_paused.end()) return true;
        // A paused voice still has sound to come, so it must not be taken for one that has ended.
        if (found->second) return false;
        MakeCurrent();
        ALint state = AL_STOPPED;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        // AL_INITIAL is a source that has not been started since it was made or rewound; it counts
        // as finished too.
        return state == AL_STOPPED || state == AL_INITIAL;
    }

    void openal_backend::SetListener(const attributes_3d& listener)
    {
        MakeCurrent();
        alListener3f(AL_POSITION, listener.position.x, listener.position.y, listener.position.z);
        alListener3f(AL_VELOCITY, listener.velocity.x, listener.velocity.y, listener.velocity.z);
        // OpenAL takes one array of six floats, the forward vector first and then up.
        const ALfloat orientation[] = {listener.forward.x, listener.forward.y, listener.forward.z,
                                       listener.up.x, listener.up.y, listener.up.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }
}
