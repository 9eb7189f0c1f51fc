import { SYNTAX_TOPICS } from './topics';
import './syntax.css';

export interface SyntaxViewProps {
  topicId: string;
  onTopic(id: string): void;
  onExample(query: string): void;
}

export function SyntaxView({ topicId, onTopic, onExample }: SyntaxViewProps) {
  const topic = SYNTAX_TOPICS.find((t) => t.id === topicId) ?? SYNTAX_TOPICS[0];
  return (
    <div className="view-body">
      <header className="view-header">
        <div>
          <h2 className="view-title">Search Syntax</h2>
          <p className="view-tagline">
            Only operators currently supported in KavoSearch are shown here.
          </p>
        </div>
        <span className="status-pill">Examples jump back to Search</span>
      </header>
      <div className="syntax-layout">
        <nav className="syntax-topics" aria-label="Syntax topics">
          {SYNTAX_TOPICS.map((t) => (
            <button
              key={t.id}
              type="button"
              className="syntax-topic"
              aria-current={t.id === topic.id ? 'true' : undefined}
              onClick={() => onTopic(t.id)}
            >
              <span className="syntax-topic-label">{t.label}</span>
              <span className="syntax-topic-title">{t.title}</span>
            </button>
          ))}
        </nav>
        <article className="syntax-body">
          <h3 className="syntax-title">{topic.title}</h3>
          <p className="syntax-summary">{topic.summary}</p>
          {topic.syntax && <code className="syntax-line">{topic.syntax}</code>}
          <section aria-label="How it works">
            <h4 className="section-title">How it works</h4>
            <ul className="syntax-list">
              {topic.details.map((line) => (
                <li key={line}>{line}</li>
              ))}
            </ul>
          </section>
          <section aria-label="Examples">
            <h4 className="section-title">Examples</h4>
            <div className="syntax-examples">
              {topic.examples.map((example) => (
                <button
                  key={example}
                  type="button"
                  className="syntax-example"
                  title="Use this example in the search box"
                  onClick={() => onExample(example)}
                >
                  <code>{example}</code>
                  <span className="syntax-example-use">Use example</span>
                </button>
              ))}
            </div>
          </section>
          {topic.notes && (
            <section aria-label="Notes">
              <h4 className="section-title">Notes</h4>
              <ul className="syntax-list">
                {topic.notes.map((line) => (
                  <li key={line}>{line}</li>
                ))}
              </ul>
            </section>
          )}
        </article>
      </div>
    </div>
  );
}
