// What linux-gpib and NI-488.2 have alike: a shared object that exports the
// eight entries under the names the program uses, each taking its arguments
// in the same order, and three functions that give the status of the last
// call. They differ in the type an entry returns its status word in
// (`Word`), the type of a byte count (`Count`), the types the status
// functions return for ibsta and iberr (`StatusWord`) and for the count
// (`StatusCount`), in those functions' names, and in the advice each can
// give on a failure (DiagnoseFailure).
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

template <typename Word, typename Count, typename StatusWord, typename StatusCount>
class LibraryBackend : public Backend {
 public:
  // The names of the functions that give the status of the last call.
  struct StatusNames {
    const char* ibsta;
    const char* iberr;
    const char* count;
  };

  // Binds the eight entries and the status functions; false, with the
  // loader's reason, when the library cannot be loaded or lacks one of the
  // names.
  bool Bind(std::string& reason) {
    const bool bound = library_.Loaded() && library_.Bind(ibdev_, "ibdev") && library_.Bind(ibclr_, "ibclr") &&
                       library_.Bind(ibonl_, "ibonl") && library_.Bind(ibrd_, "ibrd") &&
                       library_.Bind(ibwrt_, "ibwrt") && library_.Bind(ibrsp_, "ibrsp") &&
                       library_.Bind(ibtrg_, "ibtrg") && library_.Bind(ibwait_, "ibwait") &&
                       library_.Bind(ibsta_, statusNames_.ibsta) && library_.Bind(iberr_, statusNames_.iberr) &&
                       library_.Bind(count_, statusNames_.count);
    if (!bound) reason = library_.Error();
    return bound;
  }

  std::int32_t ibdev(std::int32_t board, std::int32_t pad, std::int32_t sad, std::int32_t tmo, std::int32_t eot,
                     std::int32_t eos) override {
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

  CallStatus LastStatus() override { return {Narrow(ibsta_()), Narrow(iberr_()), Narrow(count_())}; }

 protected:
  LibraryBackend(const char* fileName, const StatusNames& statusNames)
      : library_(fileName), statusNames_(statusNames) {}

 private:
  using IbdevFunction = int (*)(int board, int pad, int sad, int tmo, int eot, int eos);
  using UnitFunction = Word (*)(int ud);
  using IbonlFunction = Word (*)(int ud, int online);
  using IbrdFunction = Word (*)(int ud, void* buffer, Count count);
  using IbwrtFunction = Word (*)(int ud, const void* buffer, Count count);
  using IbrspFunction = Word (*)(int ud, char* poll);
  using IbwaitFunction = Word (*)(int ud, int mask);
  using StatusWordFunction = StatusWord (*)(void);
  using StatusCountFunction = StatusCount (*)(void);

  SharedObject library_;
  StatusNames statusNames_;
  IbdevFunction ibdev_ = nullptr;
  UnitFunction ibclr_ = nullptr;
  IbonlFunction ibonl_ = nullptr;
  IbrdFunction ibrd_ = nullptr;
  IbwrtFunction ibwrt_ = nullptr;
  IbrspFunction ibrsp_ = nullptr;
  UnitFunction ibtrg_ = nullptr;
  IbwaitFunction ibwait_ = nullptr;
  StatusWordFunction ibsta_ = nullptr;
  StatusWordFunction iberr_ = nullptr;
  StatusCountFunction count_ = nullptr;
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
