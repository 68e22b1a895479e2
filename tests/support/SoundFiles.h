#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Writes a 16-bit WAV file of a sine tone: `seconds` long at `frequency` Hz, peak `amplitude`
// (0 to 1), `channels` identical channels. True when written.
bool writeToneWav(const std::string& path, float seconds, float frequency = 440,
                  float amplitude = 0.8f, unsigned channels = 1, unsigned rate = 22050);

// The bytes of a WAV file whose "fmt " chunk says `formatTag`, `channels`, `rate` and `bits`,
// and whose "data" chunk claims `dataLength` bytes but holds `dataBytes` zero bytes: a header
// that may lie about everything.
std::string wavBytes(unsigned formatTag, unsigned channels, std::uint32_t rate, unsigned bits,
                     std::uint32_t dataLength, std::size_t dataBytes);

// Makes the last page of the OGG file at `path` claim `granule` samples of each channel up to
// its end, its checksum made good again, so that the file lies only where a reader looks for
// its length. False when the file ends in no page.
bool setLastOggGranule(const std::string& path, std::uint64_t granule);

// What the audio library's wave-file back end recorded: 32-bit float samples, interleaved.
struct Recording {
    unsigned channels = 0;
    unsigned rate = 0;
    std::vector<float> samples;

    std::size_t frames() const { return channels == 0 ? 0 : samples.size() / channels; }
    // Root mean square of `channel` (or of all channels when negative) over frames
    // [first, last), clamped to the recording.
    double rms(std::size_t first, std::size_t last, int channel = -1) const;
    // The first frame from `from` on where a channel is louder than `level`, or frames().
    std::size_t onset(std::size_t from, float level = 0.01f) const;
    // Frames per `seconds`.
    std::size_t framesIn(double seconds) const { return static_cast<std::size_t>(seconds * rate); }
};

// Reads a recording; the data chunk's size may still be unset (0) or larger than the file
// when the device was not closed, and then the rest of the file counts. False when the file
// is not a float WAV file.
bool readRecording(const std::string& path, Recording& recording);

// Runs this test program again, with only the tests `filter` (disabled ones included, so that
// parts meant only for a child can be named) and the changes `environment` made to the
// environment ("NAME=value" sets a variable, a bare "NAME" removes it), and waits for it. Its exit
// status (-1 when it could not run or was killed). With `stderrFile`, the child's standard error
// goes to that file.
int runTestInChild(const std::string& filter, const std::vector<std::string>& environment,
                   const std::string& stderrFile = "");

// Bytes in the file at `path` now (0 when absent).
std::size_t fileBytes(const std::string& path);

// A run of test parts in a child process whose audio device records everything it mixes.
struct RecordedRun {
    Recording recording;
    // Named moments of the run: how many frames the recording held at least by then.
    std::map<std::string, std::size_t> marks;
};

// Runs the tests `filter` in a child process with the audio library's wave-file back end
// writing to `directory`/out.wav and ZEPH_RECORDING_DIR naming `directory`; then reads the
// recording and the marks the child left with writeMarks. False (with a test failure) when
// the child failed or left no recording.
bool recordInChild(const std::string& filter, const std::string& directory, RecordedRun& run);

// The child's side: notes how far the recording in `directory` has got, under `name`, and
// writes the notes where recordInChild finds them.
class RecordingMarks {
public:
    explicit RecordingMarks(std::string directory) : directory(std::move(directory)) {}
    ~RecordingMarks();
    RecordingMarks(const RecordingMarks&) = delete;
    RecordingMarks& operator=(const RecordingMarks&) = delete;
    void mark(const std::string& name);

private:
    std::string directory;
    std::map<std::string, std::size_t> bytes;
};
