/*
 * Writes a filled sample object to JSON, reads it into a default one and compares the objects, the
 * log and the file text. Save and Load are the only way to disk here; the typed tests run once for
 * sample_values and once for sample_references, and the last test compares the files the two types
 * produce.
 */
#include "log_capture.h"
#include "sample_types.h"
#include "temp_folder.h"

#include "serialization/json_reader.h"
#include "serialization/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using namespace serial_test;
    using namespace corvane::serial;

    // Passes on the result of Close, since the document counts as saved only once that has
    // succeeded.
    template <class T>
    bool Save(const T& object, const std::string& path)
    {
        json_writer file(path);
        WriteObject(object, file.writer);
        return file.Close();
    }

    // Reports nothing itself: a failed read shows through the comparison with the saved object or
    // through the log.
    template <class T>
    void Load(T& object, const std::string& path)
    {
        json_reader file(path);
        ReadObject(object, file.document);
    }

    template <class T>
    class RoundTrip : public ::testing::Test
    {
    protected:
        temp_folder folder;
    };

    using access_modes = ::testing::Types<sample_values, sample_references>;
    TYPED_TEST_SUITE(RoundTrip, access_modes);

    TYPED_TEST(RoundTrip, EveryMemberKindComesBack)
    {
        const auto saved = MakeFilled<TypeParam>();
        // `this->` is required because the fixture is a template, so its members are not found by
        // plain lookup.
        const std::string path = this->folder.File("sample.json");
        ASSERT_TRUE(Save(saved, path));

        // Created after the save, so it holds only what reading has to say.
        log_capture log;
        TypeParam loaded;
        Load(loaded, path);
        EXPECT_EQ(loaded, saved) << ReadText(path);
        EXPECT_EQ(log.Text(), "") << "everything written must read back without complaint";
    }

    TYPED_TEST(RoundTrip, SavingTheLoadedObjectGivesTheSameBytes)
    {
        const std::string first = this->folder.File("first.json");
        const std::string second = this->folder.File("second.json");
        ASSERT_TRUE(Save(MakeFilled<TypeParam>(), first));
        TypeParam loaded;
        Load(loaded, first);
        ASSERT_TRUE(Save(loaded, second));
        // Comparing text does not depend on the sample's operator==, so it is a second,
        // independent check on the members.
        EXPECT_EQ(ReadText(first), ReadText(second));
    }

    TYPED_TEST(RoundTrip, NonFiniteFloatsComeBack)
    {
        constexpr float infinity = std::numeric_limits<float>::infinity();
        // JSON has no number for any of these three. Each is placed in a plain float and inside
        // both vector members, while the other members keep their defaults.
        for (const float value : {std::numeric_limits<float>::quiet_NaN(), infinity, -infinity})
        {
            TypeParam saved;
            saved.real = value;
            saved.position.y = value;
            saved.plane.w = value;
            const std::string path = this->folder.File("non_finite.json");
            ASSERT_TRUE(Save(saved, path));

            TypeParam loaded;
            Load(loaded, path);
            for (const float read : {loaded.real, loaded.position.y, loaded.plane.w})
            {
                // NaN is unequal even to itself, so it needs its own test.
                if (std::isnan(value))
                    EXPECT_TRUE(std::isnan(read)) << ReadText(path);
                else
                    EXPECT_EQ(read, value) << ReadText(path);
            }
        }
    }

    // Files must not depend on how the component registered its properties.
    TEST(RoundTripAccess, ByValueAndByReferenceWriteTheSameText)
    {
        temp_folder folder;
        ASSERT_TRUE(Save(MakeFilled<sample_values>(), folder.File("values.json")));
        ASSERT_TRUE(Save(MakeFilled<sample_references>(), folder.File("references.json")));
        EXPECT_EQ(ReadText(folder.File("values.json")), ReadText(folder.File("references.json")));
    }
}
