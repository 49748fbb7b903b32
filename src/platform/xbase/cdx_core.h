#pragma once
// State shared by an open compound index and its cursors: the pager, the tag
// directory and one entry per tag. Cursors keep it alive through shared_ptr.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/cdx_index.h"
#include "platform/xbase/cdx_pager.h"
#include "platform/xbase/cdx_tree.h"
#include "platform/xbase/xb_io.h"

namespace xbase::cdx {

struct TagState {
  CdxTagInfo info;
  TreeRoot tree;
  uint64_t generation = 0;  // moves on every change, so cursors re-find their entry
  bool gone = false;        // dropped from the directory by another process
};

class Core {
public:
  Pager pager;
  TreeRoot dir;  // the directory: tag names -> tag header offsets
  std::vector<std::unique_ptr<TagState>> tags;
  bool changed = false;  // written since the last Flush
  bool hot = false;      // the last Refresh failed on a killed writer's journal
  bool reload = false;   // the cache may not be the file's: the next Refresh reloads
  // Loaded without the lock (at open): the first Refresh looks at the
  // journal even when the header did not move.
  bool unchecked = false;

  // Reads the header, the directory and every tag header.
  bool Load(std::string &err);
  TagState *Find(std::string_view name) const;
  bool AddTag(const CdxTagInfo &info, std::string &err);
  // repair: the change is a check of the tags after a stale journal.
  bool Flush(std::string &err, bool repair = false);
  // Forgets what is not flushed; the next Refresh reloads.
  void Abandon();
  // statSize: also re-read the file size (before changes).
  // A change since the last look may be a killed writer's half: then it fails
  // with hot set, and the caller recovers under the write lock.
  bool Refresh(bool statSize, std::string &err);
  // The file's change time at a moment when what is cached was the file's
  // (before a load, or after a change of ours under the write lock); not
  // verified from a load or a change on until it is set.
  bool verified = false;
  ChangeTime verifiedTime;
  // For a core kept from an earlier open (cdx_shelf.h), the file's change
  // time now given: whether the file is still as this core last saw it, by
  // that time, its header (root, free chain, change counter: the first bytes
  // any change writes) and its length. Read without the lock; false forgets
  // the cache, for a load afresh.
  bool StillCurrent(const ChangeTime &now);
  // Nothing of a change left in memory and nothing to look at again: what is
  // cached is the file as it was under the last lock.
  bool Settled() const { return !changed && !hot && !reload && !unchecked && !pager.HasDirty() && !pager.Stale(); }
  // Rolls back a valid journal (or finds it stale) and reloads. Under the write lock.
  bool Recover(std::string &err);
  // The pages of the tags named are put back on the free chain with every
  // page that belongs to nothing, and each of those tags starts again as an
  // empty root (the caller then inserts its keys and flushes with repair).
  // A tag of buildable whose tree cannot be walked is added to tags (any
  // other fails the reset). Under the write lock.
  bool ResetTags(std::vector<std::string> &tags, const std::vector<std::string> &buildable, std::string &err);
  // Writes a fresh header and an empty directory.
  bool Format(std::string &err);

private:
  // Moves a right edge the change rewrites whole into one run of pages.
  void GatherRightEdge(TreeRoot &root, size_t smallChange);
  bool ReadDirectory(std::vector<std::unique_ptr<TagState>> &old, std::string &err);
  bool ReadTagHeader(const std::string &name, uint32_t off, TagState &t, std::string &err);
  void Remember();
  uint32_t counter_ = 0;
  uint32_t knownRoot_ = 0, knownFree_ = 0;
  uint64_t knownSize_ = 0;
};

// Writes a copy of core's index to path, every tree packed as densely as the
// format allows (as other writers build an index). Under the caller's lock.
bool WritePacked(Core &core, const std::string &path, std::string &err);

// A cursor over one tag of core.
std::unique_ptr<CdxCursor> MakeCursor(std::shared_ptr<Core> core, TagState *tag);

}  // namespace xbase::cdx
