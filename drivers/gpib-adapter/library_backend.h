// What linux-gpib and NI-488.2 have alike: a shared object that exports the
// eight entries under the names the program uses, each taking its arguments
// in the same order. They differ in the type an entry returns its status
// word in (`Word`), in the type of a byte count (`Count`), and in how the
// status of the last call is read, which each backend adds: BindStatus,
// LastStatus and DiagnoseFailure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "drivers/gpib-adapter/backend.h"
#include "drivers/gpib-adapter/shared_object.h"

namespace gpib_adapter {

// The low 32 bits, which is all the program's interface carries.
template <typename Integer>
std::int32_t Narrow(Integer value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

template <typename Word, typename Count>
class LibraryBackend : public Backend {
 public:
  // Binds the eight entries, then what the backend reads the status
  // through; false, with the loader's reason, when the library cannot be
  // loaded or lacks one of the names.
  bool Bind(std::string& reason) {
    const bool bound = library_.Loaded() && library_.Bind(ibdev_, "ibdev") && library_.Bind(ibclr_, "ibclr") &&
                       library_.Bind(ibonl_, "ibonl") && library_.Bind(ibrd_, "ibrd") &&
                       library_.Bind(ibwrt_, "ibwrt") && library_.Bind(ibrsp_, "ibrsp") &&
                       library_.Bind(ibtrg_, "ibtrg") && library_.Bind(ibwait_, "ibwait") && BindStatus(library_);
    if (!bound) reason = library_.Error();
    return bound;
  }

  std::int32_t ibdev(std::int32_t board, std::int32_t pad, std::int32_t sad, std::int32_t tmo,
                     std::int32_t eot, std::int32_t eos) override {
    return ibdev_(board, pad, sad, tmo, eot, eos);
  }
  std::int32_t ibclr(std::int32_t ud) override { return Narrow(ibclr_(ud)); }
  std::int32_t ibonl(std::int32_t ud, std::int32_t v) override { return Narrow(ibonl_(ud, v)); }
  std::int32_t ibrd(std::int32_t ud, void* buffer, std::int32_t count) override {
    return Narrow(ibrd_(ud, buffer, static_cast<Count>(count)));
  }
  std::int32_t ibwrt(std::int32_t ud, const void* buffer, std::int32_t count) override {
    return Narrow(ibwrt_(ud, buffer, static_cast<Count>(count)));
  }
  std::int32_t ibrsp(std::int32_t ud, char* poll) override { return Narrow(ibrsp_(ud, poll)); }
  std::int32_t ibtrg(std::int32_t ud) override { return Narrow(ibtrg_(ud)); }
  std::int32_t ibwait(std::int32_t ud, std::int32_t mask) override { return Narrow(ibwait_(ud, mask)); }

 protected:
  explicit LibraryBackend(const char* fileName) : library_(fileName) {}

 private:
  virtual bool BindStatus(SharedObject& library) = 0;

  using IbdevFunction = int (*)(int board, int pad, int sad, int tmo, int eot, int eos);
  using UnitFunction = Word (*)(int ud);
  using IbonlFunction = Word (*)(int ud, int online);
  using IbrdFunction = Word (*)(int ud, void* buffer, Count count);
  using IbwrtFunction = Word (*)(int ud, const void* buffer, Count count);
  using IbrspFunction = Word (*)(int ud, char* poll);
  using IbwaitFunction = Word (*)(int ud, int mask);

  SharedObject library_;
  IbdevFunction ibdev_ = nullptr;
  UnitFunction ibclr_ = nullptr;
  IbonlFunction ibonl_ = nullptr;
  IbrdFunction ibrd_ = nullptr;
  IbwrtFunction ibwrt_ = nullptr;
  IbrspFunction ibrsp_ = nullptr;
  UnitFunction ibtrg_ = nullptr;
  IbwaitFunction ibwait_ = nullptr;
};

// A backend of the class `Library`, or nullptr with the reason when its
// library cannot be bound.
template <typename Library>
std::unique_ptr<Backend> OpenBound(std::string& reason) {
  auto backend = std::make_unique<Library>();
  if (!backend->Bind(reason)) return nullptr;
  return backend;
}

}  // namespace gpib_adapter
