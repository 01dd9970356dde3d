#pragma once

#include "remote/RemoteJob.h"

// The single operations both connections offer, as the work of an RemoteTask.
namespace kestrane::RemoteTasks {

RemoteTask::Work Connect();
RemoteTask::Work Disconnect();
RemoteTask::Work ChangeFolder(const QString& path);
RemoteTask::Work Send(const QString& localPath, const QString& remotePath);

} // namespace kestrane::RemoteTasks
