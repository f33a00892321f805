#pragma once
// An animated postcard: one skeleton instance with its looping default animation, posed and drawn
// through the batcher. A file that cannot be loaded leaves it empty: it draws nothing and never loops.
#include <functional>
#include <memory>
#include <string>

namespace eng::skeleton {
class SkeletonData;
class Skeleton;
class AnimationState;
}  // namespace eng::skeleton

class PostcardArt {
 public:
  PostcardArt();
  ~PostcardArt();
  PostcardArt(const PostcardArt&) = delete;
  PostcardArt& operator=(const PostcardArt&) = delete;

  // "postcard_<id>.json" from the art folders; false (logged) when it is missing or broken.
  bool load(const std::string& file);
  bool loaded() const { return skeleton_ != nullptr; }
  // One frame of the animation; `on_loop` runs at every end of it.
  void advance();
  // The first frame of the animation, without moving it on.
  void rewind();
  void draw(double x, double y, double scale, double alpha = 1) const;

  std::function<void()> on_loop;

 private:
  std::shared_ptr<eng::skeleton::SkeletonData> data_;
  std::unique_ptr<eng::skeleton::Skeleton> skeleton_;
  std::unique_ptr<eng::skeleton::AnimationState> state_;
};

// The folder under asets/ that holds a postcard file, as the included-art lookup finds it ("" if none).
std::string postcard_path(const std::string& file);
