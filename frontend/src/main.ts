import './app.css';
import { mount } from 'svelte';
import App from './App.svelte';
import { connectEvents, onConnection } from './shell/events';
import { installErrorLog } from './shell/errorLog';
import { installWindowServices } from './shell/window';

installErrorLog();
installWindowServices();
// Whether the back end can reach this page (dialogs, menus, quit) is visible on the root element.
onConnection((open) => {
  document.documentElement.dataset.events = open ? 'open' : 'closed';
});

const app = mount(App, { target: document.getElementById('app')! });
connectEvents();

export default app;
