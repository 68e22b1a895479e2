/*
 * Checks how the mixer hands out its limited voices, works out loudness and ends sounds. Each test
 * gets a fresh fixture, so its voices and volumes start untouched by the other tests. Sounds are
 * started through playOnce(), playLoop() or stream(), and the returned id is then the handle for
 * playing(), loudness(), keep() and stop().
 */
#include "engine/nodes/audio/Mixer.h"

#include "nodes/NodeTestFiles.h"
#include "support/SoundFiles.h"

#include <SFML/Audio/SoundBuffer.hpp>
#include <gtest/gtest.h>
#include <vector>

using namespace zeph;

namespace {

using zeph::Mixer;
using zeph::SoundGroup;
using zeph::VoiceId;
using zeph::VoiceSettings;

// A mixer with a ten-second tone to play (the null audio device of the tests plays in real
// time, so the sounds are still playing when the checks run) and a file to stream.
class MixerTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so a missing audio device is reported
    // as such and not as wrong voice counts.
    void SetUp() override {
        ASSERT_TRUE(mixer.available());
        ASSERT_TRUE(writeToneWav(toneFile, 10));
        ASSERT_TRUE(tone.loadFromFile(toneFile));
    }

    VoiceId playOnce(float volume = 100, SoundGroup group = SoundGroup::Effects) {
        VoiceSettings settings;
        settings.volume = volume;
        settings.group = group;
        return mixer.play(tone, settings);
    }
    VoiceId playLoop() {
        VoiceSettings settings;
        settings.loop = true;
        return mixer.play(tone, settings);
    }

    // The order matters: toneFile is built from directory, and members are destroyed in reverse,
    // so the mixer goes before the buffer its voices play and before the directory it streams
    // from.
    TempDir directory;
    std::string toneFile = directory.file("tone.wav");
    sf::SoundBuffer tone;
    Mixer mixer;
};

// Every start must succeed even when the pool is full, because a one-shot may take the voice of
// the oldest one-shot. With eight more sounds than voices, exactly ids 0 to 7 lose theirs.
TEST_F(MixerTest, VoicesAreCappedAndTheOldestOneShotMakesRoom) {
    std::vector<VoiceId> ids;
    for (int i = 0; i < Mixer::kEffectVoices + 8; ++i) {
        ids.push_back(playOnce());
        ASSERT_TRUE(ids.back().valid()) << i;
        EXPECT_LE(mixer.busyVoices(), Mixer::kEffectVoices);
    }
    EXPECT_EQ(mixer.busyVoices(), Mixer::kEffectVoices);
    // The first eight were taken over, the rest still play.
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(mixer.playing(ids[static_cast<std::size_t>(i)])) << i;
    }
    for (std::size_t i = 8; i < ids.size(); ++i) {
        EXPECT_TRUE(mixer.playing(ids[i])) << i;
    }
    // An id whose voice was taken over no longer reaches it.
    mixer.stop(ids[0]);
    EXPECT_EQ(mixer.busyVoices(), Mixer::kEffectVoices);
}

// With each voice held by a loop, a new one-shot has nothing to take over and gets an invalid id.
// Stopping one loop frees a voice at once.
TEST_F(MixerTest, LoopsAreNeverTakenOverAndASoundFindingOnlyLoopsIsDropped) {
    const VoiceId firstLoop = playLoop();
    for (int i = 1; i < Mixer::kEffectVoices; ++i) {
        ASSERT_TRUE(playLoop().valid());
    }
    EXPECT_FALSE(playOnce().valid());
    EXPECT_TRUE(mixer.playing(firstLoop));
    EXPECT_EQ(mixer.busyVoices(), Mixer::kEffectVoices);
    mixer.stop(firstLoop);
    EXPECT_TRUE(playOnce().valid());
}

// Volumes are percentages that multiply: own 100, group 50 and master 50 give 100 x 0.5 x 0.5 =
// 25. The Music row with effects at 10 still gives 80 x 0.5 = 40, so only the sound's own group
// counts.
TEST_F(MixerTest, LoudnessIsOwnTimesGroupTimesMasterAndMuteSilences) {
    struct Case {
        float own, effects, music, master;
        SoundGroup group;
        float expected;
    };
    const Case cases[] = {
        {100, 100, 100, 100, SoundGroup::Effects, 100},
        {50, 100, 100, 100, SoundGroup::Effects, 50},
        {100, 50, 100, 50, SoundGroup::Effects, 25},
        {80, 100, 50, 100, SoundGroup::Music, 40},
        {80, 10, 50, 100, SoundGroup::Music, 40},
        {200, 100, 100, 100, SoundGroup::Effects, 100}, // clamped to 100
        {-5, 100, 100, 100, SoundGroup::Effects, 0},
    };
    // All three volumes are set in each round, so no row depends on the one before.
    for (const Case& c : cases) {
        mixer.setGroupVolume(SoundGroup::Effects, c.effects);
        mixer.setGroupVolume(SoundGroup::Music, c.music);
        mixer.setMasterVolume(c.master);
        const VoiceId id = playOnce(c.own, c.group);
        EXPECT_NEAR(mixer.loudness(id), c.expected, 0.01f) << c.own << " " << c.master;
        mixer.stop(id);
    }
    // Changes apply to sounds already playing; mute keeps the volumes for unmuting.
    mixer.setMasterVolume(100);
    mixer.setGroupVolume(SoundGroup::Effects, 100);
    const VoiceId id = playOnce(60);
    // The playing sound drops from 60 to 60 x 0.5 = 30, and unmuting below must bring back this
    // 30.
    mixer.setMasterVolume(50);
    EXPECT_NEAR(mixer.loudness(id), 30, 0.01f);
    mixer.setMuted(true);
    EXPECT_EQ(mixer.loudness(id), 0);
    EXPECT_EQ(mixer.loudness(playOnce()), 0);
    mixer.setMuted(false);
    EXPECT_NEAR(mixer.loudness(id), 30, 0.01f);
}

// A paused sound still counts as playing. No tick runs after resumeAll(), so the loop is not yet
// due to end for want of a keep().
TEST_F(MixerTest, PauseAllHoldsEverySoundAndResumeAllContinuesThem) {
    const VoiceId a = playOnce();
    const VoiceId b = playLoop();
    mixer.pauseAll();
    EXPECT_TRUE(mixer.paused());
    // Paused sounds keep their voices; a tick without keeping the loop does not end it.
    mixer.beginTick();
    mixer.endTick();
    EXPECT_TRUE(mixer.playing(a));
    EXPECT_TRUE(mixer.playing(b));
    mixer.resumeAll();
    EXPECT_FALSE(mixer.paused());
    EXPECT_TRUE(mixer.playing(a));
    EXPECT_TRUE(mixer.playing(b));
}

// Starting a loop inside a tick counts as keeping it for that tick. After that it needs keep()
// between beginTick() and endTick() each time, while a one-shot needs nothing.
TEST_F(MixerTest, ALoopNotKeptDuringATickStopsAtItsEndAndOneShotsPlayOn) {
    mixer.beginTick();
    const VoiceId loop = playLoop();
    const VoiceId once = playOnce();
    mixer.endTick();
    EXPECT_TRUE(mixer.playing(loop)) << "started in this tick";
    mixer.beginTick();
    mixer.keep(loop);
    mixer.endTick();
    EXPECT_TRUE(mixer.playing(loop));
    mixer.beginTick();
    mixer.endTick();
    EXPECT_FALSE(mixer.playing(loop));
    EXPECT_TRUE(mixer.playing(once));
}

// Unlike a one-shot that meets only loops, each stream here gets a voice, the first one giving
// way. No effects play, so busyVoices() counts just the streams.
TEST_F(MixerTest, StreamsHaveTheirOwnCappedPool) {
    std::vector<VoiceId> ids;
    VoiceSettings settings;
    settings.group = SoundGroup::Music;
    for (int i = 0; i < Mixer::kStreamVoices + 2; ++i) {
        ids.push_back(mixer.stream(toneFile, settings));
        ASSERT_TRUE(ids.back().valid());
    }
    EXPECT_EQ(mixer.busyVoices(), Mixer::kStreamVoices);
    EXPECT_FALSE(mixer.playing(ids[0]));
    EXPECT_TRUE(mixer.playing(ids.back()));
    mixer.stopAll();
    EXPECT_EQ(mixer.busyVoices(), 0);
}

} // namespace
