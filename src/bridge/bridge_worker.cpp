#include "bridge/bridge_worker.h"

#include <cstdio>
#include <string>

#include "bridge/worker_process.h"

namespace torvane::bridge {

Frame Dispatch(JvLink& link, const Frame& call) {
  Frame reply{FrameType::kReply, {}, {}};
  const auto& in = call.ints;
  const auto& bytes = call.bytes;
  switch (static_cast<Operation>(in[0])) {
    case Operation::kInit:
      reply.ints = {link.JVInit(bytes[0])};
      break;
    case Operation::kSetUIProperties:
      // The control's own dialog: shown on this machine's screen, never the client's.
      reply.ints = {link.JVSetUIProperties()};
      break;
    case Operation::kOpen: {
      int read_count = 0, download_count = 0;
      std::string stamp;
      const int rc = link.JVOpen(bytes[0], bytes[1], in[1], read_count, download_count, stamp);
      reply.ints = {rc, read_count, download_count};
      reply.bytes = {std::move(stamp)};
      break;
    }
    case Operation::kStatus:
      reply.ints = {link.JVStatus()};
      break;
    case Operation::kRead: {
      int size = in[1];
      std::string buffer, file_name;
      const int rc = link.JVRead(buffer, size, file_name);
      reply.ints = {rc, size};
      reply.bytes = {std::move(buffer), std::move(file_name)};
      break;
    }
    case Operation::kReadBatch: {
      // Records until the budget is spent, the cycle ends, nothing is there yet or an error:
      // exactly the calls the client would have made one by one, the size carried from each
      // call to the next as the caller's variable is.
      int size = in[1];
      const int max_records = in[2];
      std::size_t bytes_used = 0;
      reply.ints = {0};
      int n = 0;
      while (n < max_records && bytes_used < kBatchByteBudget) {
        std::string buffer, file_name;
        const int rc = link.JVRead(buffer, size, file_name);
        reply.ints.push_back(rc);
        reply.ints.push_back(size);
        bytes_used += buffer.size() + file_name.size() + 16;
        reply.bytes.push_back(std::move(buffer));
        reply.bytes.push_back(std::move(file_name));
        ++n;
        if (rc <= 0 && rc != jv::kFileSwitch) break;
      }
      reply.ints[0] = n;
      break;
    }
    case Operation::kRTOpen:
      reply.ints = {link.JVRTOpen(bytes[0], bytes[1])};
      break;
    case Operation::kCancel:
      link.JVCancel();
      reply.ints = {jv::kOk};
      break;
    case Operation::kClose:
      reply.ints = {link.JVClose()};
      break;
    case Operation::kMVCheck:
      reply.ints = {link.JVMVCheck(bytes[0])};
      break;
    case Operation::kMVPlay:
      reply.ints = {link.JVMVPlay(bytes[0])};
      break;
  }
  return reply;
}

int RunWorker(JvLink& link) {
  WorkerStdio channel;
  FrameReader reader;
  std::string chunk;
  for (;;) {
    while (std::optional<Frame> call = reader.Next()) {
      if (!IsValidCall(*call)) {
        std::fprintf(stderr, "torvane-bridge worker: a call that does not fit its operation\n");
        link.JVClose();
        return 2;
      }
      if (!channel.Write(EncodeFrame(Dispatch(link, *call)))) {
        link.JVClose();
        return 1;
      }
    }
    if (reader.status() == FrameReader::Status::kBad) {
      std::fprintf(stderr, "torvane-bridge worker: %s from the bridge\n", reader.error().c_str());
      link.JVClose();
      return 2;
    }
    if (!channel.Read(chunk)) {
      link.JVClose();  // the bridge let the client go: no cycle stays open
      return 0;
    }
    reader.Append(chunk);
  }
}

}  // namespace torvane::bridge
