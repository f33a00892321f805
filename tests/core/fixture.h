#pragma once
// A game with an engine (no display) over a fresh save area and data tree, for tests of the core.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/game.h"
#include "core/global.h"
#include "engine/app/engine.h"

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("dindolo_" + std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "save");
    std::filesystem::create_directories(root / "data");
    eng::Options o;
    o.headless = true;
    o.seed = 7;
    o.save_dir = (root / "save").string();
    o.data_dir = (root / "data").string();
    engine = std::make_unique<eng::Engine>(o);
    game::attach(engine.get(), nullptr);
    reset_global();
  }
  void TearDown() override {
    reset_global();
    game::attach(nullptr, nullptr);
    engine.reset();
    std::filesystem::remove_all(root);
  }
  // Writes a file into the save area or the data tree.
  void save_file(const std::string& path, const std::string& bytes) { put(root / "save" / path, bytes); }
  void data_file(const std::string& path, const std::string& bytes) { put(root / "data" / path, bytes); }
  static void put(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }

  std::filesystem::path root;
  std::unique_ptr<eng::Engine> engine;
};
