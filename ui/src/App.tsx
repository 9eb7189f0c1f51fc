import { IndexStatusView } from './status/IndexStatusView';
import { useIndexStatus } from './status/useIndexStatus';

export function App() {
  const status = useIndexStatus();
  return (
    <main className="app">
      <h1 className="app-title">KavoSearch</h1>
      <IndexStatusView status={status} />
    </main>
  );
}
