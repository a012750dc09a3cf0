/*
 * Turns the state of a setup flow into the texts and rows of the connecting page. Nothing is
 * stored but a guarded pointer to the flow, and each getter computes its answer when read. Several
 * of the flow's signals are funnelled into the single changed(), on which the view reads the
 * title, lead and rows again. The getters also answer without a flow.
 */
#include "models/setup/ConnectingStepModel.h"

namespace quillmere {

ConnectingStepModel::ConnectingStepModel(QObject* parent) : QObject(parent) {}

void ConnectingStepModel::setFlow(SetupFlow* flow) {
  if (flow_ == flow) return;
  if (flow_) flow_->disconnect(this);
  flow_ = flow;
  if (flow_) {
    // Signal is connected to signal, with no slot between. The list needs all its members to have
    // one type, so a signal with other parameters must be connected separately. A getter that
    // reads further flow state needs that state's signal here, or the page keeps showing the old
    // text.
    for (auto signal : {&SetupFlow::stageChanged, &SetupFlow::failureChanged, &SetupFlow::stepChanged,
                        &SetupFlow::imapHostChanged, &SetupFlow::usernameChanged, &SetupFlow::emailTextChanged})
      QObject::connect(flow_, signal, this, &ConnectingStepModel::changed);
  }
  Q_EMIT flowChanged();
  Q_EMIT changed();
}

QString ConnectingStepModel::title(ConnectStage stage) const {
  switch (stage) {
    case ConnectStage::reaching: return QStringLiteral("Reaching ") + (flow_ ? flow_->imapHost() : QString());
    case ConnectStage::signingIn: return QStringLiteral("Signing in as ") + (flow_ ? flow_->username() : QString());
    case ConnectStage::folders: return QStringLiteral("Finding your folders");
    case ConnectStage::sending: return QStringLiteral("Checking outgoing mail");
  }
  // Reached only by a value outside the cases above.
  return {};
}

QString ConnectingStepModel::stateText(SetupFlow::StageState state) {
  switch (state) {
    case SetupFlow::StageState::waiting: return QStringLiteral("Waiting");
    case SetupFlow::StageState::active: return QStringLiteral("In progress");
    case SetupFlow::StageState::done: return QStringLiteral("Done");
    case SetupFlow::StageState::failed: return QStringLiteral("Failed");
  }
  return {};
}

QString ConnectingStepModel::title() const {
  if (!flow_) return {};
  return flow_->hasFailure() ? QStringLiteral("Not connected yet") : QStringLiteral("Connecting ") + flow_->trimmedAddress();
}

QString ConnectingStepModel::lead() const {
  // A missing flow counts as no failure, so the waiting text is shown although title() is then
  // empty.
  return flow_ && flow_->hasFailure() ? QStringLiteral("Nothing was saved. Fix the step below and try again.")
                                      : QStringLiteral("This usually takes a few seconds.");
}

QVariantList ConnectingStepModel::rows() const {
  QVariantList rows;
  for (ConnectStage stage : kAllConnectStages) {
    // Without a flow each stage counts as waiting, so the page still gets its full set of rows.
    const auto state = flow_ ? flow_->stageState(stage) : SetupFlow::StageState::waiting;
    rows.append(QVariantMap{{QStringLiteral("title"), title(stage)},
                            {QStringLiteral("state"), static_cast<int>(state)},
                            {QStringLiteral("stateText"), stateText(state)}});
  }
  return rows;
}

void ConnectingStepModel::tryAgain(AppModel* model) {
  if (!flow_) return;
  // Outlook has its own route through Microsoft's sign-in; the other providers repeat the
  // connection attempt with what the flow already holds.
  if (flow_->provider() == Provider::outlook)
    flow_->signInWithMicrosoft(model);
  else
    flow_->connect(model);
}

}  // namespace quillmere
