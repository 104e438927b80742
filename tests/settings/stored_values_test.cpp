// The names of the stored values: no two alike, ignoring the case of A to Z, whether they are
// set by hand or by the save handler.
#include "stored_values.h"

#include <gtest/gtest.h>

#include <string>

#include "ini_prop_storage.h"
#include "settings_store_support.h"

namespace orva {
namespace {

using test::kFirstFile;
using test::SettingsStoreTest;

TEST(StoredValuesTest, DuplicateNameIsRefusedIgnoringCase) {
  TIniPropStorage store;
  TStoredValues& values = store.StoredValues();
  try {
    values[1].SetName("buildSYSTEM");
    FAIL() << "no error";
  } catch (const DuplicateNameError& error) {
    EXPECT_STREQ(error.what(), "String list does not allow duplicates");
  }
  EXPECT_EQ(values[1].Name(), "NdkPath");
  EXPECT_THROW(values.Add("TARGETCPU"), DuplicateNameError);
  EXPECT_EQ(values.Count(), 7u);
}

TEST(StoredValuesTest, OwnNameEmptyNamesAndOtherLettersAreAllowed) {
  TIniPropStorage store;
  TStoredValues& values = store.StoredValues();
  values[1].SetName("NDKPATH");  // itself, in other letters
  EXPECT_EQ(values[1].Name(), "NDKPATH");
  values[2].SetName("");
  values[3].SetName("");
  EXPECT_EQ(values[3].Name(), "");
  values[4].SetName("Libraries\xC3\xBC");
  EXPECT_NO_THROW(values[5].SetName("LIBRARIES\xC3\x9C"));  // only A-Z count as one letter
}

TEST_F(SettingsStoreTest, DuplicateNameInTheSaveHandlerIsDropped) {
  TIniPropStorage store;
  store.SetOnSaveProperties([](TIniPropStorage& sender) {
    sender.StoredValues()[0].SetValue("copied");
    sender.StoredValues()[1].SetName("BuildSystem");
    sender.StoredValues()[1].SetValue("never");
  });
  EXPECT_NO_THROW(store.Save());
  EXPECT_EQ(SettingsBytes(), kFirstFile);
  EXPECT_EQ(store.StoredValues()[0].Value(), "copied");
  EXPECT_EQ(store.StoredValues()[1].Value(), "");
}

}  // namespace
}  // namespace orva
