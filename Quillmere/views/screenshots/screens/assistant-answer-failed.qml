// An answer cut off by an error: what came, then the error line.
AnswerScreen {
    sample: "failed"
    question: "What does Priya need from me, and when is the lease due? I'd like the short version please."
}
