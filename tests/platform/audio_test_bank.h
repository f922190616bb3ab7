#pragma once
#include "serialization/temp_folder.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace audio_test
{
    // One event of a test bank: a sine tone of the given length.
    struct tone_event
    {
        std::string name; // the event is "event:/Test/<name>"
        double seconds = 1.0;
        bool loop = false;
        bool is_3d = false;
        float gain = 1.0f;
        float fade_out = 0.5f;
        int channels = 1;
        double frequency = 440.0;
        double amplitude = 0.5;
    };

    inline std::string EventPath(const std::string& name) { return "event:/Test/" + name; }

    // Writes a sound file (a 16-bit WAV unless `format` says otherwise) holding a sine tone;
    // false when it could not be written.
    inline bool WriteTone(const std::string& path, const tone_event& tone, int sample_rate = 22050, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
    {
        SF_INFO info{};
        info.samplerate = sample_rate;
        info.channels = tone.channels;
        info.format = format;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        if (!file) return false;
        const auto frames = static_cast<std::size_t>(tone.seconds * sample_rate);
        std::vector<short> samples(frames * static_cast<std::size_t>(tone.channels));
        for (std::size_t frame = 0; frame < frames; ++frame)
        {
            const double value = tone.amplitude * std::sin(2.0 * 3.14159265358979 * tone.frequency * static_cast<double>(frame) / sample_rate);
            for (int channel = 0; channel < tone.channels; ++channel)
                samples[frame * tone.channels + channel] = static_cast<short>(value * 32767.0);
        }
        const bool written = sf_writef_short(file, samples.data(), static_cast<sf_count_t>(frames)) == static_cast<sf_count_t>(frames);
        sf_close(file);
        return written;
    }

    // Writes, with sox, a FLAC file of `seconds` of stereo silence at 48 kHz: a small file that
    // decodes to two hundred kilobytes a second. False when sox is missing or fails.
    inline bool WriteLongSilence(const std::string& path, int seconds)
    {
        const std::string command = "sox -n -r 48000 -c 2 -b 16 '" + path + "' trim 0 " + std::to_string(seconds) + " 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }

    // A bank manifest in its own folder, with one tone file per event beside it.
    struct tone_bank
    {
        serial_test::temp_folder folder;

        explicit tone_bank(const std::vector<tone_event>& events, const std::string& bank_name = "Test.bank")
        {
            std::string manifest = "{ \"Events\": [";
            for (std::size_t i = 0; i < events.size(); ++i)
            {
                const tone_event& tone = events[i];
                const std::string file = tone.name + ".wav";
                WriteTone(folder.File(file), tone);
                manifest += (i ? ",\n" : "\n");
                manifest += "{ \"Path\": \"" + EventPath(tone.name) + "\", \"File\": \"" + file + "\", \"Loop\": "
                          + (tone.loop ? "true" : "false") + ", \"3D\": " + (tone.is_3d ? "true" : "false")
                          + ", \"Gain\": " + std::to_string(tone.gain) + ", \"Fade Out\": " + std::to_string(tone.fade_out) + " }";
            }
            manifest += "\n] }\n";
            path = folder.File(bank_name);
            serial_test::WriteText(path, manifest);
        }

        std::string path;
    };
}
