// An answer of updates only: no cards, the updates chip with the date span,
// and the digest among the follow-ups.
AnswerScreen {
    sample: "updates"
    question: "Anything new from my newsletters?"
}
